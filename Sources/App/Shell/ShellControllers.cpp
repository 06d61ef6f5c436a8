/*
 * Constructs the shell's controllers, giving the X connection to the overlay and both panels.
 */
#include "App/Shell/ShellControllers.hpp"

namespace wraithly {

// The updater's callback keeps a pointer to updatePrompt_. The prompt is declared first, so it is
// built before the updater and destroyed after it.
ShellControllers::ShellControllers(X11Connection& connection)
    : updater_(std::make_shared<UpdaterController>(UpdaterController::standardOptions(
          [prompt = &updatePrompt_](const UpdateCheckResult& result) { prompt->present(result); }))),
      aboutPanel_(connection),
      howToPlayPanel_(connection),
      overlay_(connection) {}

ShellControllers::~ShellControllers() = default;

}  // namespace wraithly
