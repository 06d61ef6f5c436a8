/*
 * Checks that EmojiOverlayModel notifies a field's observers only when a written value differs
 * from the stored one. Observers registered by watch() count notifications per field, and the test
 * writes equal and changed values in turn, then reads the counts.
 */
#include <gtest/gtest.h>

#include "Overlay/Scene/EmojiOverlayModel.hpp"
#include "Overlay/OverlayTestSupport.hpp"

namespace wraithly {
namespace {

using test_support::projectedAt;

struct Counts {
    int cracks = 0;
    int pests = 0;
    int aura = 0;
};

// Each observer captures counts by reference, so counts must outlive any notification; the same
// counts is returned.
Counts& watch(EmojiOverlayModel& model, Counts& counts) {
    model.registrar().observe(EmojiOverlayModel::cracksField, [&counts] { ++counts.cracks; });
    model.registrar().observe(EmojiOverlayModel::pestsField, [&counts] { ++counts.pests; });
    model.registrar().observe(EmojiOverlayModel::shieldAuraField, [&counts] { ++counts.aura; });
    return counts;
}

TEST(EmojiOverlayModel, StartsEmpty) {
    EmojiOverlayModel model;
    EXPECT_TRUE(model.cracks().empty());
    EXPECT_TRUE(model.pests().empty());
    EXPECT_FALSE(model.shieldAura());
}

TEST(EmojiOverlayModel, NotifiesOnlyTheFieldThatReallyChanged) {
    EmojiOverlayModel model;
    Counts counts;
    watch(model, counts);

    // A fresh model already holds empty lists and no aura, so these writes store equal values.
    model.setPests({});
    model.setCracks({});
    model.setShieldAura(std::nullopt);
    EXPECT_EQ(counts.pests + counts.cracks + counts.aura, 0) << "writing the empty values changes nothing";

    model.setPests({projectedAt({1, 2})});
    EXPECT_EQ(counts.pests, 1);
    model.setPests({projectedAt({1, 2})});
    EXPECT_EQ(counts.pests, 1) << "an equal list";
    // Moving y by 0.5 counts as a change, and so does changing the opacity alone below.
    ProjectedPest moved = projectedAt({1, 2.5});
    model.setPests({moved});
    EXPECT_EQ(counts.pests, 2);
    ProjectedPest faded = moved;
    faded.opacity = 0.3;
    model.setPests({faded});
    EXPECT_EQ(counts.pests, 3);
    EXPECT_EQ(model.pests()[0].opacity, 0.3);

    const ProjectedCrack crack{
        .angleDegrees = 3, .id = test_support::idNumber(1), .openingProgress = 0.5, .position = {4, 5}, .seed = 9};
    model.setCracks({crack});
    model.setCracks({crack});
    EXPECT_EQ(counts.cracks, 1);

    const ProjectedShieldAura aura{true, {10, 10}, 90};
    model.setShieldAura(aura);
    model.setShieldAura(aura);
    EXPECT_EQ(counts.aura, 1);
    // Changing only the first field of the aura counts as a change.
    model.setShieldAura(ProjectedShieldAura{false, {10, 10}, 90});
    EXPECT_EQ(counts.aura, 2);
    model.setShieldAura(std::nullopt);
    EXPECT_EQ(counts.aura, 3);
    // The final tallies show that the aura writes reached no other field's observers.
    EXPECT_EQ(counts.pests, 3);
    EXPECT_EQ(counts.cracks, 1);
}

}  // namespace
}  // namespace wraithly
