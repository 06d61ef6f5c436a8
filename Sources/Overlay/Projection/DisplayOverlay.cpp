/*
 * Projects a snapshot onto the displays, giving one DisplayOverlay per display in display order,
 * with positions in display-local coordinates. Each creature goes to the display holding its
 * position. Its crack goes to the display holding the crack's centre, and the shield aura goes to
 * the cursor's display. Two timing helpers turn a crack's elapsed time into how far it is open and
 * how far its creature has emerged.
 */
#include "Overlay/Projection/DisplayOverlay.hpp"

#include <algorithm>
#include <cmath>

#include "Model/FadeOpacity.hpp"

namespace wraithly {

namespace {

// The divisors are the double values of 0.7 − 0.25 and 3.6 − 2.3.
constexpr double emergenceSpan = 0.44999999999999996;
constexpr double closingSpan = 1.3000000000000003;

bool isFinite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

double crackOpeningProgress(double elapsed) {
    // A NaN elapsed time counts as 0.
    const double e = std::isnan(elapsed) ? 0 : elapsed;
    // The crack opens over the first 0.7: e = 0.35 gives 0.5, and a negative e gives 0.
    if (e < 0.7) return std::min(std::max(e / 0.7, 0.0), 1.0);
    if (e < 2.3) return 1;
    // It closes between 2.3 and 3.6: e = 2.95 gives w = 0.5 and progress 0.5, and anything past
    // 3.6 gives 0.
    const double w = (e - 2.3) / closingSpan;
    return w <= 0 ? 1 : 1 - std::min(w, 1.0);
}

CrackEmergence crackEmergence(double elapsed) {
    const double e = std::isnan(elapsed) ? 0 : elapsed;
    // Before 0.25 the creature is invisible at scale 0.55. At e = 0.475, v = 0.5 gives visibility
    // 0.5 and scale 0.775.
    const double v = (e - 0.25) / emergenceSpan;
    if (v <= 0) return {0, 0.55};
    const double visible = std::min(v, 1.0);
    return {visible, 0.55 + 0.45 * visible};
}

std::vector<DisplayOverlay> DisplayOverlay::project(const OverlaySnapshot& snapshot,
                                                    const std::vector<DisplayGeometry>& displays) {
    std::vector<DisplayOverlay> overlays;
    overlays.reserve(displays.size());
    for (const DisplayGeometry& display : displays) {
        // Every display gets an entry even when it holds nothing. That way each model is handed an
        // empty share, and a display a creature has left is cleared.
        overlays.push_back(DisplayOverlay{.cracks = {}, .display = display, .pests = {}, .shieldAura = {}});
    }

    // While fade is active, creatures lose their colour and take fadeOpacity's value as their
    // opacity.
    const bool fading = snapshot.activePowerUps.contains(PowerUp::fade);
    const double time = snapshot.cursor ? snapshot.cursor->timestamp : 0;

    for (const Pest& pest : snapshot.pests) {
        const double saturation = fading ? 0 : 1;
        const double fade = fading ? fadeOpacity(pest.id, snapshot.reduceMotion, time) : 1;
        const CrackEntrance* crack = pest.entrance.crackEntrance();

        if (const std::optional<std::size_t> index = displayIndex(pest.position, displays)) {
            DisplayOverlay& overlay = overlays[*index];
            const Rect& frame = overlay.display.frame;
            ProjectedPest projected{
                .emoji = pest.emoji,
                .id = pest.id,
                .saturation = saturation,
                .occlusionFrame = std::nullopt,
                .opacity = fade,
                .position = localPoint(pest.position, frame),
                .rotation = pest.rotation,
                .scale = 1,
            };
            // A creature coming out of a crack takes the emergence opacity and scale. One coming
            // from a window is clipped by that window's frame instead.
            if (crack) {
                const CrackEmergence emergence = crackEmergence(crack->elapsed);
                projected.opacity = fade * emergence.visible;
                projected.scale = emergence.scale;
            } else if (const WindowEntrance* window = pest.entrance.windowEntrance()) {
                projected.occlusionFrame = localRect(window->occlusionFrame, frame);
            }
            // A creature whose position, scale or opacity is not finite is left out.
            if (isFinite(projected.position) && std::isfinite(projected.scale) && std::isfinite(projected.opacity)) {
                overlay.pests.push_back(std::move(projected));
            }
        }

        // The crack is placed by its own centre, so it may land on a different display from its
        // creature.
        if (crack) {
            if (const std::optional<std::size_t> index = displayIndex(crack->center, displays)) {
                DisplayOverlay& overlay = overlays[*index];
                overlay.cracks.push_back(ProjectedCrack{
                    .angleDegrees = crack->angleDegrees,
                    .id = pest.id,
                    .openingProgress = crackOpeningProgress(crack->elapsed),
                    .position = localPoint(crack->center, overlay.display.frame),
                    .seed = crack->seed,
                });
            }
        }
    }

    // The aura needs a cursor and a positive radius; a NaN radius fails the > 0 test.
    if (snapshot.shieldRadius > 0 && snapshot.cursor) {
        if (const std::optional<std::size_t> index = displayIndex(snapshot.cursor->position, displays)) {
            DisplayOverlay& overlay = overlays[*index];
            overlay.shieldAura = ProjectedShieldAura{
                .isAnimated = !snapshot.reduceMotion,
                .position = localPoint(snapshot.cursor->position, overlay.display.frame),
                .radius = snapshot.shieldRadius,
            };
        }
    }
    return overlays;
}

}  // namespace wraithly
