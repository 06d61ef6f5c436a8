#pragma once

#include <optional>
#include <vector>

#include "Overlay/Projection/DisplayOverlay.hpp"
#include "Runtime/Observation.hpp"

namespace wraithly {

// What one display's overlay shows: its cracks, creatures and shield aura.
// Writing a field that changes nothing notifies nobody; writing a different
// value notifies that field's observers once. Main thread only.
class EmojiOverlayModel {
public:
    enum Field : int { cracksField, pestsField, shieldAuraField };

    const std::vector<ProjectedCrack>& cracks() const { return cracks_; }
    const std::vector<ProjectedPest>& pests() const { return pests_; }
    const std::optional<ProjectedShieldAura>& shieldAura() const { return shieldAura_; }

    void setCracks(std::vector<ProjectedCrack> cracks);
    void setPests(std::vector<ProjectedPest> pests);
    void setShieldAura(std::optional<ProjectedShieldAura> aura);

    ObservationRegistrar& registrar() { return registrar_; }

private:
    std::vector<ProjectedCrack> cracks_;
    std::vector<ProjectedPest> pests_;
    std::optional<ProjectedShieldAura> shieldAura_;
    ObservationRegistrar registrar_;
};

}  // namespace wraithly
