/*
 * Shows the privacy policy as a sheet-style screen. A fixed table of titled sections is turned
 * into section components between a large heading and a small closing caption, all in one
 * scrolling leading-aligned stack. An inline navigation title and a trailing Done button close the
 * screen through the context's dismiss action.
 */
#include "screens/privacy_policy_view.h"

#include <array>
#include <string_view>
#include <utility>

#include "components/section_view.h"

namespace orvane::screens {
namespace {

using ui::View;

// Views into string literals, so nothing is allocated until body copies them into std::string.
struct PolicySection {
    std::string_view title;
    std::string_view content;
};

// The size is written out: more entries than 9 fail to compile, while fewer would leave trailing
// sections with empty title and content.
constexpr std::array<PolicySection, 9> kSections{{
    {"Introduction",
     "Orvane (\"we\", \"our\", or \"us\") is committed to protecting your privacy. This Privacy Policy explains how "
     "we collect, use, and safeguard your information when you use our mobile application."},
    {"Information We Collect",
     "We collect minimal information necessary to provide you with the best experience:\n\n"
     "\u2022 App Usage Data: We may collect anonymous usage statistics to improve our app\n"
     "\u2022 Favorites: Your favorite wallpapers are stored locally on your device\n"
     "\u2022 Settings: Your app preferences (theme, etc.) are stored locally"},
    {"How We Use Your Information",
     "The information we collect is used to:\n\n"
     "\u2022 Provide and maintain our service\n"
     "\u2022 Improve user experience\n"
     "\u2022 Analyze app performance\n"
     "\u2022 Personalize your experience"},
    {"Data Storage",
     "All your personal data, including favorites and preferences, are stored locally on your device. We do not "
     "transmit this data to external servers."},
    {"Photo Library Access",
     "Our app requires access to your photo library only to save downloaded wallpapers. We do not access, read, or "
     "transmit any other photos from your library."},
    {"Third-Party Services",
     "Our app may use third-party services that have their own privacy policies. We are not responsible for the "
     "privacy practices of these services."},
    {"Children's Privacy",
     "Our app is not intended for children under the age of 13. We do not knowingly collect personal information "
     "from children."},
    {"Changes to This Policy",
     "We may update our Privacy Policy from time to time. We will notify you of any changes by posting the new "
     "Privacy Policy on this page."},
    {"Contact Us",
     "If you have any questions about this Privacy Policy, please contact us through the app settings."},
}};

}  // namespace

ui::View PrivacyPolicyView::body(ui::Context& ctx) const {
    using namespace ui;
    // The dismiss action is copied into the Done button's closure, so the button does not depend
    // on the context.
    auto dismiss = ctx.dismiss();
    auto handleDoneTap = [dismiss] { dismiss(); };

    std::vector<View> content;
    // The heading comes first, then the sections in table order, then the caption.
    content.push_back(
        Text("Privacy Policy").font(Font::largeTitle()).fontWeight(FontWeight::bold).padding(Edge::bottom, 10));
    for (const auto& section : kSections)
        content.push_back(
            component<components::SectionView>(std::string(section.title), std::string(section.content)));
    // A small secondary caption, set 20 apart from the last section, closes the list.
    content.push_back(Text("Last updated: December 2025")
                          .font(Font::caption())
                          .foregroundStyle(Color::secondary())
                          .padding(Edge::top, 20));

    // The stack is padded by 20 inside the scroll view; the inline title keeps the large heading
    // inside the content as the only large title.
    return NavigationView(
        ScrollView(Axis::vertical, true, VStack(HorizontalAlignment::leading, 20, std::move(content)).padding(20))
            .navigationTitle("Privacy Policy")
            .navigationBarTitleDisplayMode(TitleDisplayMode::inline_)
            .toolbar({ToolbarItem{ToolbarItem::Placement::navigationBarTrailing, Button("Done", handleDoneTap)}}));
}

}  // namespace orvane::screens
