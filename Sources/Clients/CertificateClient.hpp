#pragma once

#include <functional>

#include "Clients/Unimplemented.hpp"
#include "Model/Challenge.hpp"
#include "Runtime/Task.hpp"

namespace wraithly {

// The certificate window.
struct CertificateClient {
    // Renders the certificate of a finished challenge and shows it; a
    // rendering failure is shown to the user, never returned.
    std::function<Task<void>(ChallengeResult)> present;

    // present reports "Unimplemented: 'CertificateClient.present'".
    static CertificateClient testValue() {
        return CertificateClient{
            [where = std::source_location::current()](ChallengeResult) {
                reportUnimplemented("CertificateClient.present", where);
                return ready();
            },
        };
    }
};

}  // namespace wraithly
