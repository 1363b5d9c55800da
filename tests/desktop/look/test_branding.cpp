// The window title and the left-aligned title's refusal where it cannot apply.
#include <gtest/gtest.h>

#include "desktop/look/branding.h"
#include "desktop/macos_title_bar.h"

namespace {

TEST(Branding, TitleNamesTheMajorVersion) {
    const struct {
        const char* Version;
        const char* Title;
    } Cases[] = {{"1.0.0", "Tallowmere V1"}, {"2.5", "Tallowmere V2"}, {"10", "Tallowmere V10"}};
    for (const auto& Case : Cases) {
        EXPECT_EQ(window_title_for_version(QString::fromLatin1(Case.Version)), QString::fromLatin1(Case.Title));
    }
    EXPECT_EQ(build_window_title(), QStringLiteral("Tallowmere V1"));
}

TEST(Branding, LeftAlignedTitleIsRefusedOffMacOs) {
    EXPECT_FALSE(is_native_title_centred());
    EXPECT_FALSE(set_left_aligned_title(nullptr, QStringLiteral("Tallowmere V1")));
}

}  // namespace
