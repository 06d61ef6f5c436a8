#include "Beaconry/TestMode.hpp"

#include "Beaconry/MainBundle.hpp"

namespace beaconry {

namespace {

// No application store on Linux, hence no test-environment receipt.
bool hasSandboxReceipt() { return false; }

bool hasTestModeInfoFlag() {
    const QVariant flag = MainBundle::infoValue(QStringLiteral("BeaconryTestMode"));
    return flag.typeId() == QMetaType::Bool && flag.toBool();
}

// No platform code-signing requirement (beta-distribution certificate) on Linux.
bool isBetaSigned() { return false; }

}  // namespace

bool resolve(TestMode mode) {
    switch (mode) {
    case TestMode::test: return true;
    case TestMode::production: return false;
    case TestMode::automatic: {
        const bool receipt = hasSandboxReceipt();
        const bool flag = hasTestModeInfoFlag();
        const bool signature = isBetaSigned();
        return receipt || flag || signature;
    }
    }
    return false;
}

}  // namespace beaconry
