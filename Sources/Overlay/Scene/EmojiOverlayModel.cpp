/*
 * The overlay model's setters: each moves the new value into its field through store, and calls
 * the registrar's notify for that field only when the new value compared unequal to the old one.
 */
#include "Overlay/Scene/EmojiOverlayModel.hpp"

#include <utility>

namespace wraithly {

namespace {

// Stores the value and tells whether it differed from the stored one.
template <typename T>
bool store(T& field, T&& value) {
    // Compared before the move, while the old value is still there to compare against.
    if (field == value) {
        field = std::move(value);
        return false;
    }
    field = std::move(value);
    return true;
}

}  // namespace

void EmojiOverlayModel::setCracks(std::vector<ProjectedCrack> cracks) {
    if (store(cracks_, std::move(cracks))) registrar_.notify(cracksField);
}

void EmojiOverlayModel::setPests(std::vector<ProjectedPest> pests) {
    if (store(pests_, std::move(pests))) registrar_.notify(pestsField);
}

void EmojiOverlayModel::setShieldAura(std::optional<ProjectedShieldAura> aura) {
    if (store(shieldAura_, std::move(aura))) registrar_.notify(shieldAuraField);
}

}  // namespace wraithly
