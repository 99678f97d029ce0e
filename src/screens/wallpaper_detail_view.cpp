/*
 * Builds the detail screen as one scrolling page when the list is empty, or as a pager with one
 * page per list element, each tagged with its index. Every page shows the view model's current
 * record for its id, so favourite state and counts follow the latest data rather than the copies
 * handed to the constructor. body keeps four keyed states: the share-sheet and alert flags passed
 * to every page as bindings, the current index bound to the pager, and the previous index used by
 * handlePageChange. The share sheet looks up the page on display when it is built.
 */
#include "screens/wallpaper_detail_view.h"

#include <string>

#include "components/download_alert.h"
#include "components/share_sheet.h"
#include "screens/wallpaper_detail_content.h"

namespace orvane::screens {

namespace {

// The view model's record with the id of `wallpaper`, or `wallpaper` itself.
catalog::Wallpaper currentRecord(const catalog::WallpaperViewModel& viewModel, const catalog::Wallpaper& wallpaper) {
    // Linear scan by id; the first match wins, and a wallpaper the view model does not hold is
    // returned unchanged.
    for (const auto& record : viewModel.wallpapers()) {
        if (record.id == wallpaper.id) return record;
    }
    return wallpaper;
}

}  // namespace

WallpaperDetailView::WallpaperDetailView(catalog::Wallpaper wallpaper,
                                         std::optional<std::vector<catalog::Wallpaper>> allWallpapers)
    : wallpaper_(std::move(wallpaper)),
      allWallpapers_(std::make_shared<const std::vector<catalog::Wallpaper>>(
          allWallpapers ? std::move(*allWallpapers) : std::vector<catalog::Wallpaper>{})) {
    // For list ids 7, 3, 9 and wallpaper id 3 this gives index 1; with no match initialIndex_
    // stays 0.
    for (std::size_t i = 0; i < allWallpapers_->size(); ++i) {
        if ((*allWallpapers_)[i].id == wallpaper_.id) {
            initialIndex_ = static_cast<int>(i);
            break;
        }
    }
}

catalog::Wallpaper WallpaperDetailView::displayedWallpaper(const catalog::WallpaperViewModel& viewModel,
                                                           int currentIndex) const {
    const auto& list = *allWallpapers_;
    // An index outside the list, for example -1 or 5 with three elements, falls back to wallpaper_
    // instead of reading past the end; an empty list always does.
    const bool inList = !list.empty() && currentIndex >= 0 && static_cast<std::size_t>(currentIndex) < list.size();
    return currentRecord(viewModel, inList ? list[static_cast<std::size_t>(currentIndex)] : wallpaper_);
}

void handlePageChange(int newIndex, const ui::State<int>& previousIndex, services::AdManager& adManager) {
    // previousIndex starts at -1, so the first change only stores the index: -1 to 2 records
    // nothing, then 2 to 3 records one scroll, and a change to the same index records none.
    if (previousIndex.get() != -1 && newIndex != previousIndex.get()) adManager.recordCarouselScroll();
    previousIndex.set(newIndex);
}

ui::View WallpaperDetailView::body(ui::Context& ctx) const {
    using namespace ui;
    auto viewModel = ctx.environmentObjectPtr<catalog::WallpaperViewModel>();
    auto adManager = ctx.environmentObjectPtr<services::AdManager>();
    const State<bool> showShareSheet = ctx.state<bool>("showShareSheet", false);
    const State<bool> downloadSuccess = ctx.state<bool>("downloadSuccess", false);
    // Seeded with initialIndex_ the first time; later body calls keep the stored value.
    const State<int> currentIndex = ctx.state<int>("currentIndex", initialIndex_);
    // -1 marks that no page change has been seen yet.
    const State<int> previousIndex = ctx.state<int>("previousIndex", -1);

    // Captures by reference, so it must only be called during this body call, as the code below
    // does.
    auto page = [&](const catalog::Wallpaper& record) {
        return component<WallpaperDetailContent>(record, showShareSheet.binding(), downloadSuccess.binding(),
                                                 viewModel, adManager);
    };
    // Runs on each appearance of the content; the ad manager counts these towards its view
    // threshold of 5.
    auto handleDetailAppear = [adManager] { adManager->recordView(); };

    View content;
    if (allWallpapers_->empty()) {
        // With an empty list every index is out of range, so this shows wallpaper_ as the view
        // model currently holds it.
        content = ScrollView(Axis::vertical, true, page(displayedWallpaper(*viewModel, currentIndex.get())))
                      .onAppear(handleDetailAppear);
    } else {
        std::vector<View> pages;
        pages.reserve(allWallpapers_->size());
        for (std::size_t i = 0; i < allWallpapers_->size(); ++i) {
            const auto& element = (*allWallpapers_)[i];
            // The id ties each page to its wallpaper; the tag equals the index, so the pager's
            // selection lines up with currentIndex.
            pages.push_back(page(currentRecord(*viewModel, element)).id(std::to_string(element.id)).tag(static_cast<int>(i)));
        }
        content = PageTabView(currentIndex.binding(), std::move(pages), true)
                      .onChange(currentIndex.get(),
                                [previousIndex, adManager](const int& index) {
                                    handlePageChange(index, previousIndex, *adManager);
                                })
                      .onAppear(handleDetailAppear);
    }

    View screen = ZStack(Alignment::center, {Fill(Color::black()).ignoresSafeArea(), content})
                      .navigationBarTitleDisplayMode(TitleDisplayMode::inline_);

    // Built when the sheet is presented, so it carries the page on display at that moment.
    auto shareSheetContent = [self = *this, viewModel, currentIndex] {
        return components::shareSheetContent(self.displayedWallpaper(*viewModel, currentIndex.get()).name);
    };
    // The alert and the sheet sit on the whole screen, so a page only sets a flag and this view
    // presents.
    return components::withDownloadAlert(screen, downloadSuccess.binding())
        .sheet(showShareSheet.binding(), shareSheetContent);
}

}  // namespace orvane::screens
