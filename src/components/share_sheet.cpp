/*
 * Builds the share sheet's view: a header describing the first item, one row per platform activity
 * for the items, and a red note naming the last activity that failed. A tap on a row either
 * dismisses the sheet on success or records the activity's title in view state, which redraws the
 * sheet with the note. shareSheetContent wraps a single bundle image, so a sheet built that way
 * always has exactly one item.
 */
#include "components/share_sheet.h"

#include <optional>

#include "platform/image_bundle.h"
#include "platform/share_activities.h"

namespace orvane::components {

namespace {

using namespace ui;

View thumbnail(const platform::Image& image) {
    // An empty image, such as one whose name was not in the bundle, shows a grey photo symbol in
    // the same 44 by 60 frame as a real thumbnail, so the header keeps its layout.
    if (image.empty()) {
        return SystemImage("photo.fill")
            .font(Font::title3())
            .foregroundStyle(Color::gray())
            .frame(44, 60)
            .background(Shape::roundedRectangle(8).fill(Color::system(SystemColor::fill)), Alignment::center);
    }
    return Image(image.name())
        .resizable()
        .aspectRatio(ContentMode::fill)
        .frame(44, 60)
        .clipped()
        .clipShape(Shape::roundedRectangle(8));
}

View activityRow(const platform::ShareActivity& activity, std::function<void()> action) {
    // layoutPriority keeps the title from being squeezed by the symbol, and the frame makes each
    // row full width and at least 50 points high.
    return Button(std::move(action),
                  HStack(VerticalAlignment::center, 12,
                         {TextVerbatim(activity.title).font(Font::body()).layoutPriority(1), Spacer(),
                          SystemImage(activity.symbol).font(Font::system(20)).foregroundStyle(Color::primary())})
                      .foregroundStyle(Color::primary())
                      .padding(EdgeInsets{12, 16, 12, 16})
                      .frame(FrameBounds{.maxWidth = infinity, .minHeight = 50, .alignment = Alignment::leading}));
}

}  // namespace

View ShareSheet::body(Context& ctx) const {
    // Holds the title of the activity that last failed; an empty string means there is no failure
    // to show.
    const State<std::string> failed = ctx.state<std::string>("failedActivity", std::string());
    auto dismiss = ctx.dismiss();
    const std::vector<platform::ShareActivity> activities = platform::activitiesFor(items);
    // Only the first item feeds the header; with no items, the empty image gives the placeholder
    // thumbnail and a blank name.
    const platform::Image first = items.empty() ? platform::Image() : items.front();

    View header = HStack(VerticalAlignment::center, 12,
                         {thumbnail(first),
                          VStack(HorizontalAlignment::leading, 2,
                                 {TextVerbatim(first.empty() ? std::string() : first.name()).font(Font::headline()),
                                  Text("Photo").font(Font::subheadline()).foregroundStyle(Color::secondary())}),
                          Spacer(),
                          Button(dismiss, SystemImage("xmark.circle.fill")
                                              .font(Font::system(28))
                                              .foregroundStyle(Color::gray().opacity(0.6)))
                              .accessibilityIdentifier("shareSheet.close")});

    View body;
    if (activities.empty()) {
        body = Text("No actions available")
                   .font(Font::body())
                   .foregroundStyle(Color::secondary())
                   .frame(FrameBounds{.maxWidth = infinity, .minHeight = 120, .alignment = Alignment::center});
    } else {
        std::vector<View> rows;
        for (std::size_t i = 0; i < activities.size(); ++i) {
            // A divider goes before every row except the first, inset 16 points to match the row
            // padding.
            if (i > 0) rows.push_back(Divider().padding(Edge::leading, 16));
            const platform::ShareActivity activity = activities[i];
            rows.push_back(activityRow(activity, [activity, failed, dismiss] {
                // An activity with no perform function counts as failed, the same as one whose
                // perform returns false.
                if (activity.perform && activity.perform()) {
                    dismiss();
                } else {
                    failed.set(activity.title);
                }
            }));
        }
        body = VStack(HorizontalAlignment::leading, 0, std::move(rows))
                   .background(Shape::roundedRectangle(12).fill(Color::system(SystemColor::groupedCell)),
                               Alignment::center);
    }

    std::vector<View> content = {header, body};
    // Read on each redraw, so setting the state inside a row action makes the note appear.
    if (!failed.get().empty()) {
        content.push_back(TextVerbatim("\u201C" + failed.get() + "\u201D could not be completed.")
                              .font(Font::footnote())
                              .foregroundStyle(Color::red()));
    }
    return VStack(HorizontalAlignment::leading, 16, std::move(content))
        .padding(20)
        .frame(FrameBounds{.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::top})
        .background(Fill(Color::system(SystemColor::groupedBackground)).ignoresSafeArea(), Alignment::center)
        .accessibilityIdentifier("shareSheet");
}

View shareSheetContent(const std::string& imageName) {
    const std::optional<platform::Image> image = platform::mainBundle().imageNamed(imageName);
    return component<ShareSheet>(std::vector<platform::Image>{image ? *image : platform::Image()});
}

}  // namespace orvane::components
