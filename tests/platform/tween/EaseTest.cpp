/*
 * Checks evaluate() from three sides: the end points and input clamping of the listed eases,
 * hand-computed values at chosen times, and the flash curves with and without an explicit
 * overshoot. These are plain calls that need no engine, and the only shared state is a constant
 * table, so the tests can run in any order.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tromo::platform;

namespace {

struct Named {
    Ease ease;
    const char* name;
};

// Only the end-point test walks this table. An ease left out of it is skipped without any failure,
// so a new ease has to be added by hand. The name serves only to label a failure.
const std::vector<Named> kAllEases = {
    {Ease::Linear, "Linear"},           {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},         {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},           {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},     {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},       {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},         {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},   {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},         {Ease::InOutExpo, "InOutExpo"},
    {Ease::InBack, "InBack"},           {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},     {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},   {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBounce, "InBounce"},       {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"}, {Ease::Flash, "Flash"},
    {Ease::InFlash, "InFlash"},         {Ease::OutFlash, "OutFlash"},
    {Ease::InOutFlash, "InOutFlash"},
};

} // namespace

TEST(EaseTest, EveryEaseRunsFromZeroToOneAndClampsItsInput) {
    for (const Named& e : kAllEases) {
        SCOPED_TRACE(e.name);
        EXPECT_NEAR(evaluate(e.ease, 0), 0, 1e-6);
        EXPECT_NEAR(evaluate(e.ease, 1), 1, 1e-6);
        EXPECT_NEAR(evaluate(e.ease, -0.5f), 0, 1e-6);
        EXPECT_NEAR(evaluate(e.ease, 2), 1, 1e-6);
        // For the flash curves the overshoot is a number of ramps. A literal 4 would finish on a
        // way down, at 0, so ending at 1 depends on even counts being rounded up.
        for (float overshoot : {3.0f, 4.0f}) {
            EXPECT_NEAR(evaluate(e.ease, 1, overshoot), 1, 1e-6) << "with overshoot " << overshoot;
        }
    }
}

TEST(EaseTest, CurvesHaveTheirKnownShapes) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The values follow from the formulas: OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and InExpo at
    // 0.5 is 2^-5 = 0.03125. OutBack mirrors InBack, so the two expected values at 0.5 add up to
    // 1.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},       {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f},      {Ease::OutSine, 1.0f / 3, 0.5f},
        {Ease::InQuart, 0.5f, 0.0625f},     {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutBack, 0.5f, 1.0876975f},  {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(evaluate(c.ease, c.t), c.expected, 1e-5) << static_cast<int>(c.ease) << " at " << c.t;
    }
}

TEST(EaseTest, FlashEasesTraceTheirPlainCurveOnceOrRampBackAndForth) {
    for (float t : {0.1f, 0.4f, 0.8f}) {
        EXPECT_FLOAT_EQ(evaluate(Ease::Flash, t), evaluate(Ease::Linear, t));
        EXPECT_FLOAT_EQ(evaluate(Ease::InFlash, t), evaluate(Ease::InQuad, t));
        EXPECT_FLOAT_EQ(evaluate(Ease::OutFlash, t), evaluate(Ease::OutQuad, t));
        EXPECT_FLOAT_EQ(evaluate(Ease::InOutFlash, t), evaluate(Ease::InOutQuad, t));
    }
    // Three flashes: up, down, up.
    EXPECT_NEAR(evaluate(Ease::Flash, 1.0f / 3, 3), 1, 1e-5);
    // Three ramps take a third of the time each, so 0.5 is the middle of the way down, which ends
    // at 0 at 2/3.
    EXPECT_NEAR(evaluate(Ease::Flash, 0.5f, 3), 0.5f, 1e-5);
    EXPECT_NEAR(evaluate(Ease::Flash, 2.0f / 3, 3), 0, 1e-5);
    EXPECT_NEAR(evaluate(Ease::OutFlash, 1.0f / 6, 3), 0.75f, 1e-5);
    EXPECT_NEAR(evaluate(Ease::OutFlash, 0.5f, 3), 0.75f, 1e-5) << "the way back retraces the way up";
    // At 0.25, three ramps are 0.75 of the way up the first one, while two literal ramps would
    // only be at 0.5.
    EXPECT_FLOAT_EQ(evaluate(Ease::Flash, 0.25f, 2), evaluate(Ease::Flash, 0.25f, 3))
        << "an even count rounds up";
}
