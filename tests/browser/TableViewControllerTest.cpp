#include "browser/TableViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "browser/BrowserScene.h"

using namespace browsertest;
using engine::Debug;

namespace {

class TableViewControllerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Echo is off only for the output: the log lines are still recorded, and LinesWith and
        // Debug::Contains depend on that.
        Debug::SetEcho(false);
        assets = new TempFolder();
        // The pictures are written once for the whole suite; the longest list shown needs 1000 of
        // them.
        WritePreviews(assets->path(), "hair", 1000);
        WritePreviews(assets->path(), "background", 12);
    }
    static void TearDownTestSuite() {
        delete assets;
        assets = nullptr;
        Debug::SetEcho(true);
    }
    void SetUp() override {
        Debug::ClearLines();
        scene = std::make_unique<BrowserScene>(assets->path());
        scene->Step();  // the grid starts and builds its pool
        grid = scene->grid;
    }

    void Show(int items, const std::string& title = "hair") {
        // Like the editor, a click changes the selection before the grid refreshes its marks.
        grid->SetContent(
            title, PreviewPaths(title, items),
            [this](int32_t n) {
                clicks.push_back(n);
                // The set is replaced, not extended, so a click leaves exactly one item selected.
                selected = {n};
            },
            [this](int32_t n) { return selected.count(n) > 0; });
        scene->Step();
    }

    // Positions are floats close to whole steps, so they are rounded, not cut off; rows above the
    // top give negative results.
    static int Round(float v) { return static_cast<int>(std::lround(v)); }
    int RowOf(const TableCell* cell) const {
        // Inverts the layout formula y = -(padding + row * step). The row above the top sits at y
        // 200, and (-200 - 40) / 240 = -1; the first row at -40 gives 0.
        return Round((-cell->GetTransform()->localPosition().y - grid->padding) / grid->GetCellSize());
    }
    int ColumnOf(const TableCell* cell) const {
        return Round((cell->GetTransform()->localPosition().x - grid->padding) / grid->GetCellSize());
    }

    // The item each showing cell presents, by its place in the grid.
    std::map<int, int> ShownByPlace() const {
        std::map<int, int> shown;
        // The key is worked out from the cell's position and the value from its own number, so a
        // cell moved without being renumbered shows up as a difference between two maps.
        for (TableCell* cell : grid->GetCachePool())
            if (cell->GetImage()->enabled())
                shown[RowOf(cell) * grid->tilesNumInRow + ColumnOf(cell)] = cell->GetCurrentNumber();
        return shown;
    }

    // Every cell shows the item of its place with that item's picture, the pool
    // is whole contiguous rows, and every item in view has a cell showing it.
    void ExpectConsistent(int items) const {
        // A failed ASSERT leaves only this helper, not the test that called it, so loops that must
        // stop at the first failure wrap the call in ASSERT_NO_FATAL_FAILURE.
        const int n = grid->tilesNumInRow;
        std::map<int, std::set<int>> columnsByRow;
        for (TableCell* cell : grid->GetCachePool()) {
            const int row = RowOf(cell), column = ColumnOf(cell);
            columnsByRow[row].insert(column);
            const int place = row * n + column;
            // Places above the top are negative and places after the last item are too large;
            // cells at either must be hidden.
            const bool inContent = place >= 0 && place < items;
            ASSERT_EQ(cell->GetImage()->enabled(), inContent) << "place " << place;
            if (!inContent) continue;
            ASSERT_EQ(cell->GetCurrentNumber(), place);
            ASSERT_TRUE(cell->GetImage()->sprite);
            // The name is built from "hair", so this helper only suits content made of the hair
            // previews.
            ASSERT_EQ(cell->GetImage()->sprite->name, "hair_" + std::to_string(place));
        }
        // Together these three checks rule out gaps and overlaps: the number of distinct rows fits
        // the pool, the rows follow one another (-1 to 3 gives 3 + 1 + 1 = 5), and each row has n
        // different columns. Two cells on one spot would leave a column missing.
        ASSERT_EQ(columnsByRow.size(), grid->GetCachePool().size() / n);
        ASSERT_EQ(columnsByRow.rbegin()->first - columnsByRow.begin()->first + 1,
                  static_cast<int>(columnsByRow.size()));
        for (const auto& [row, columns] : columnsByRow) ASSERT_EQ(static_cast<int>(columns.size()), n);

        // The view covers local y from -scrolled down to -scrolled - viewHeight.
        const float scrolled = scene->content->localPosition().y;
        const float viewHeight = scene->scrollView->transform().rect().height;
        for (int row = 0; row * n < items; ++row) {
            const float top = -grid->padding - grid->GetCellSize() * static_cast<float>(row);
            const float bottom = top - grid->GetTileSize();
            // A row that merely touches an edge is not in view. Scrolled by 240, row 0 ends
            // exactly at -240 and is skipped, while row 1 starts at -280 and needs its cells.
            if (top <= -scrolled - viewHeight || bottom >= -scrolled) continue;
            // The last row may be only partly filled, hence the limit at the item count.
            for (int item = row * n; item < std::min(items, row * n + n); ++item)
                ASSERT_NE(scene->CellShowing(item), nullptr) << "item " << item << " in view has no cell";
        }
    }

    // Compares the entire line. The grid logs one such line for each row it moves, so the count
    // tells how many steps were taken since the lines were last cleared.
    int LinesWith(const std::string& text) const {
        return static_cast<int>(std::count_if(Debug::Lines().begin(), Debug::Lines().end(),
                                              [&](const engine::LogLine& l) { return l.text == text; }));
    }

    static TempFolder* assets;
    std::unique_ptr<BrowserScene> scene;
    TableViewController* grid = nullptr;
    std::vector<int32_t> clicks;
    // Read by the selected-test given in Show at the moment the grid asks, so a change takes
    // effect at its next refresh.
    std::set<int32_t> selected;
};

TempFolder* TableViewControllerTest::assets = nullptr;

}  // namespace

TEST_F(TableViewControllerTest, FirstRowsLieBelowAnEmptyPoolRowAboveTheTop) {
    // Twenty cells make five rows of four: one above the top and four from the first item on.
    ASSERT_EQ(grid->GetCachePool().size(), 20u);
    Show(40);
    EXPECT_FLOAT_EQ(grid->GetTileSize(), 200);
    EXPECT_FLOAT_EQ(grid->GetCellSize(), 240);
    const auto& pool = grid->GetCachePool();
    const float xs[] = {40, 280, 520, 760};
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        TableCell* top = pool[static_cast<size_t>(j)];
        // One step above the first row: -40 + 240 = 200.
        EXPECT_EQ(top->GetTransform()->localPosition(), (engine::Vector2{xs[j], 200}));
        EXPECT_FALSE(top->GetImage()->enabled());
        EXPECT_EQ(top->GetCurrentNumber(), j - 4);
        TableCell* first = pool[static_cast<size_t>(4 + j)];
        EXPECT_EQ(first->GetTransform()->localPosition(), (engine::Vector2{xs[j], -40}));
        EXPECT_EQ(first->GetTransform()->rect().size(), (engine::Vector2{200, 200}));
        EXPECT_EQ(first->GetCurrentNumber(), j);
        EXPECT_EQ(first->GetTransform()->gameObject()->parent(), scene->content->gameObject());
    }
    // This is the lowest number in the pool, held by the first cell of its uppermost row, so at
    // the top it is -4.
    EXPECT_EQ(grid->GetBottomNum(), -4);
    ExpectConsistent(40);
}

TEST_F(TableViewControllerTest, ContentHeightAndEmptyCellsFollowTheItemCount) {
    struct Case {
        int items;
        float height;
    } cases[] = {{0, 40}, {1, 40 + 240}, {14, 40 + 4 * 240}, {16, 40 + 4 * 240}, {17, 40 + 5 * 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        // Everything counts as selected, so only the cells that show an item may be highlighted.
        for (int i = -8; i < 24; ++i) selected.insert(i);
        Show(c.items);
        // The height is the top padding plus 240 for each started row, so 14 and 16 items both
        // need four rows and 17 need five. It depends on the item count, not on the pool, which
        // ends at item 15 here.
        EXPECT_FLOAT_EQ(scene->content->rect().height, c.height);
        EXPECT_FLOAT_EQ(grid->GetScrollRectHeight(), c.height);
        for (TableCell* cell : grid->GetCachePool()) {
            const int num = cell->GetCurrentNumber();
            const bool shows = num >= 0 && num < c.items;
            EXPECT_EQ(cell->GetImage()->enabled(), shows) << num;
            EXPECT_EQ(cell->GetSelecter()->enabled(), shows) << num;
        }
        ExpectConsistent(c.items);
    }
}

TEST_F(TableViewControllerTest, OneCellUpRecyclesTheEmptyTopRowBelowTheLast) {
    Show(40);
    // The pointers are copied before scrolling because the pool itself is reordered by the step.
    std::vector<TableCell*> topRow(grid->GetCachePool().begin(), grid->GetCachePool().begin() + 4);
    scene->ScrollTo(240);
    EXPECT_EQ(LinesWith("MOVE UP!"), 1);
    EXPECT_EQ(grid->GetBottomNum(), 0);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // The row goes from -4..-1 to 16..19, one row after the previous last item 15.
        EXPECT_EQ(topRow[static_cast<size_t>(k)]->GetCurrentNumber(), 16 + k);
        EXPECT_EQ(topRow[static_cast<size_t>(k)]->GetTransform()->localPosition(),
                  (engine::Vector2{40 + 240.0f * static_cast<float>(k), -40 - 4 * 240}));
        // The pool stays sorted from top to bottom: the recycled row now stands at its end.
        EXPECT_EQ(grid->GetCachePool()[static_cast<size_t>(16 + k)], topRow[static_cast<size_t>(k)]);
    }
    // The progress is what remains of the scrolled distance after whole steps, and 240 is exactly
    // one step.
    EXPECT_FLOAT_EQ(grid->GetScrollProgress(), 0);
    ExpectConsistent(40);
}

TEST_F(TableViewControllerTest, SeveralStepsInOneReportAndBackRestoreTheSamePlaces) {
    Show(40);
    const auto before = ShownByPlace();
    scene->ScrollTo(2.5f * 240);
    // 600 is two and a half steps: two rows move, 120 remains as progress, and the lowest number
    // goes from -4 to 4.
    EXPECT_EQ(LinesWith("MOVE UP!"), 2);
    EXPECT_FLOAT_EQ(grid->GetScrollProgress(), 120);
    EXPECT_EQ(grid->GetBottomNum(), 4);
    ExpectConsistent(40);
    scene->ScrollTo(0);
    EXPECT_EQ(LinesWith("MOVE DOWN!"), 2);
    EXPECT_EQ(ShownByPlace(), before);
    EXPECT_EQ(grid->GetBottomNum(), -4);
    ExpectConsistent(40);
}

// A pull past the top moves the bottom row above the top with negative
// numbers; coming back must show the same items in the same places, also for
// a content shorter than the pool.
TEST_F(TableViewControllerTest, OvershootAboveTheTopAndBackRestoresTheGrid) {
    for (int items : {40, 14, 5}) {
        SCOPED_TRACE(items);
        Show(items);
        const auto before = ShownByPlace();
        scene->ScrollTo(-1.5f * 240);
        // One and a half cells upwards contain one whole step, so the lowest number drops by a
        // single row, from -4 to -8.
        EXPECT_EQ(grid->GetBottomNum(), -8);
        for (TableCell* cell :
             std::vector<TableCell*>(grid->GetCachePool().begin(), grid->GetCachePool().begin() + 4))
            EXPECT_FALSE(cell->GetImage()->enabled());
        // Rows above the top hold no items, so the check accepts hidden cells there while still
        // requiring each item in view.
        ExpectConsistent(items);
        scene->ScrollTo(0);
        EXPECT_EQ(ShownByPlace(), before);
        ExpectConsistent(items);
    }
}

TEST_F(TableViewControllerTest, LockTintFollowsTheUnlockCounterWithOneMoreForTheBackground) {
    struct Case {
        const char* title;
        int unlocked;
        int firstLocked;
    } cases[] = {// Only the layer titled exactly "background" has the gallery cell, so only
                 // it gets the extra unlocked item; the editor and the files match it the same way.
                 {"background", 5, 6},
                 {"BackGround", 5, 5},
                 {"hair", 5, 5},
                 {"hair", 0, 0},
                 {"background", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.unlocked));
        scene->settings.SetInt(std::string("unlocks-") + c.title, c.unlocked);
        grid->SetContent(c.title, PreviewPaths("hair", 12), nullptr, nullptr);
        for (int num = 0; num < 12; ++num) {
            TableCell* cell = scene->CellShowing(num);
            ASSERT_NE(cell, nullptr);
            const bool locked = num >= c.firstLocked;
            EXPECT_EQ(cell->IsLocked(), locked) << num;
            EXPECT_EQ(cell->GetLockBadge()->activeInHierarchy(), locked) << num;
            // The veil marks the lock: the part's own colours are never darkened.
            EXPECT_EQ(cell->GetImage()->color, engine::Color::white()) << num;
        }
    }
    // A shorter content after a locked one: the cells past its end show
    // neither a picture nor the lock they had.
    scene->settings.SetInt("unlocks-hair", 0);
    grid->SetContent("hair", PreviewPaths("hair", 16), nullptr, nullptr);
    grid->SetContent("hair", PreviewPaths("hair", 2), nullptr, nullptr);
    int empty = 0;
    for (TableCell* cell : grid->GetCachePool())
        if (!cell->GetImage()->enabled()) {
            ++empty;
            EXPECT_FALSE(cell->IsLocked()) << cell->GetCurrentNumber();
        }
    EXPECT_EQ(empty, 18);
}

TEST_F(TableViewControllerTest, AllUnlockedHoldsForRecycledRowsUntilTheNextContent) {
    scene->settings.SetInt("unlocks-hair", 2);
    Show(100);
    grid->OnAllUnlocked();
    scene->ScrollTo(3 * 240);
    for (int num = 12; num < 28; ++num) {
        TableCell* cell = scene->CellShowing(num);
        ASSERT_NE(cell, nullptr) << num;
        EXPECT_FALSE(cell->IsLocked()) << num;
    }
    scene->ScrollTo(0);
    Show(100);
    EXPECT_FALSE(scene->CellShowing(1)->IsLocked());
    EXPECT_TRUE(scene->CellShowing(2)->IsLocked());
}

TEST_F(TableViewControllerTest, ContentWithoutSelectedTestHighlightsNothing) {
    grid->SetContent("hair", PreviewPaths("hair", 12), nullptr, nullptr);
    // The explicit refresh must also cope with a missing selected-test.
    grid->updateSelected();
    for (TableCell* cell : grid->GetCachePool()) EXPECT_FALSE(cell->GetSelecter()->enabled());
}

TEST_F(TableViewControllerTest, TappingACellReportsItOnceThenRefreshesTheHighlights) {
    Show(40);
    selected = {2};
    grid->updateSelected();
    ASSERT_TRUE(scene->CellShowing(2)->GetSelecter()->enabled());
    // Item 5 is in the second row, its centre 380 below the view's top and so still inside the 400
    // high view.
    scene->Tap(scene->CellShowing(5)->gameObject());
    EXPECT_EQ(clicks, std::vector<int32_t>{5});
    // The highlight has left item 2 and sits on item 5 alone, which works only if the click
    // callback runs before the marks are refreshed.
    for (TableCell* c : grid->GetCachePool())
        EXPECT_EQ(c->GetSelecter()->enabled(), c->GetCurrentNumber() == 5 && c->GetImage()->enabled())
            << c->GetCurrentNumber();
}

TEST_F(TableViewControllerTest, ScrollIndicatorFollowsThePositionAndFadesWithinASecond) {
    Show(100);
    engine::RectTransform* indicator = grid->scrollTransform;
    const float height = grid->GetScrollRectHeight();
    // A hundred items make 25 rows: the height is 40 + 25 * 240 = 6040, and 5640 of it can be
    // scrolled.
    const float maxScroll = height - scene->scrollView->transform().rect().height;

    scene->ScrollTo(0);
    scene->ScrollTo(1);
    scene->ScrollTo(0);
    EXPECT_FLOAT_EQ(indicator->localPosition().y, -BrowserScene::kIndicatorHeight);
    scene->ScrollTo(maxScroll);
    // At the top the indicator stands at minus its own height, and at the end at minus the whole
    // content height, so it ends up at the content's lower edge.
    EXPECT_NEAR(indicator->localPosition().y, -height, 0.01f);

    // The report came in the last frame; every later frame takes one frame time off the opacity.
    const float dt = scene->host.frameDt;
    for (int frame = 1; frame < 60; ++frame) {
        scene->Step();
        ASSERT_NEAR(scene->indicatorImage->color.a, 1 - dt * static_cast<float>(frame), 1e-4f) << frame;
        // Only the opacity changes during the fade; the grey stays as it is.
        ASSERT_FLOAT_EQ(scene->indicatorImage->color.r, 0.4f);
    }
    // Once the second is over the last colour set stays.
    scene->Step(2);
    const float last = scene->indicatorImage->color.a;
    // The opacity is not forced to zero at the end, so up to one frame's worth may remain. The
    // strict comparison below holds because nothing writes the colour any more.
    EXPECT_LE(last, dt);
    scene->Step(10);
    EXPECT_EQ(scene->indicatorImage->color.a, last);
}

TEST_F(TableViewControllerTest, AThousandItemsScrollToTheEndAndBackShowingTheRightItems) {
    Show(1000);
    const float end = grid->GetScrollRectHeight() - scene->scrollView->transform().rect().height;
    float y = 0;
    // Down by uneven amounts, with a jump of several cells now and then.
    for (int frame = 0; y < end; ++frame) {
        // 173 is less than a step, so these frames move one row or none, while the jump of 600
        // takes two or three at once. The limit lets the loop finish exactly at the end.
        y = std::min(end, y + (frame % 25 == 0 ? 2.5f * 240 : 173));
        scene->ScrollTo(y);
        ASSERT_NO_FATAL_FAILURE(ExpectConsistent(1000)) << "at " << y;
    }
    // The last item has its cell when the panel stands at the end.
    EXPECT_NE(scene->CellShowing(999), nullptr);
    // A finger pull past the end, released, and a throw of one and a half
    // cells past it: the elastic edge brings the content back each time.
    scene->Drag(600, 10);
    // Consistency is checked in each frame of the return, not just at rest, because rows are
    // recycled while the content springs back.
    for (int frame = 0; frame < 120; ++frame) {
        scene->Step();
        ASSERT_NO_FATAL_FAILURE(ExpectConsistent(1000)) << "frame " << frame;
    }
    // The elastic return is only expected to come within one unit of the edge.
    EXPECT_NEAR(scene->content->localPosition().y, end, 1);
    scene->ScrollTo(end + 1.5f * 240);
    ASSERT_NO_FATAL_FAILURE(ExpectConsistent(1000));
    for (int frame = 0; frame < 120; ++frame) {
        scene->Step();
        ASSERT_NO_FATAL_FAILURE(ExpectConsistent(1000)) << "frame " << frame;
    }
    EXPECT_NEAR(scene->content->localPosition().y, end, 1);
    // Back to the top, then a pull past it.
    y = scene->content->localPosition().y;
    for (int frame = 0; y > 0; ++frame) {
        // 311 is more than one step, so ordinary frames move at least one row, and the jump of 840
        // covers three and a half.
        y = std::max(0.0f, y - (frame % 30 == 0 ? 3.5f * 240 : 311));
        scene->ScrollTo(y);
        ASSERT_NO_FATAL_FAILURE(ExpectConsistent(1000)) << "at " << y;
    }
    scene->Drag(-700, 10);
    for (int frame = 0; frame < 120; ++frame) {
        scene->Step();
        ASSERT_NO_FATAL_FAILURE(ExpectConsistent(1000)) << "frame " << frame;
    }
    scene->ScrollTo(-1.5f * 240);
    for (int frame = 0; frame < 120; ++frame) {
        scene->Step();
        ASSERT_NO_FATAL_FAILURE(ExpectConsistent(1000)) << "frame " << frame;
    }
    EXPECT_NEAR(scene->content->localPosition().y, 0, 1);
    // The drags pressed and released over cells, yet none of that may count as a click.
    EXPECT_TRUE(clicks.empty());
    for (int item = 0; item < 8; ++item) EXPECT_NE(scene->CellShowing(item), nullptr) << item;
}

// A report far past the end (or a position that is no number) costs a few
// steps, not one per row, and the way back shows the same items in the same
// places.
TEST_F(TableViewControllerTest, AReportFarPastTheEndTakesAtMostAPoolOfSteps) {
    Show(40);
    const auto before = ShownByPlace();
    // Five rows. Beyond that many steps each cell has already been moved once, so further distance
    // can be covered by renumbering alone.
    const int poolRows = static_cast<int>(grid->GetCachePool().size()) / grid->tilesNumInRow;
    struct Case {
        float y;
        int32_t bottomNum;
    } cases[] = {
        {1e8f, static_cast<int32_t>(std::floor(1e8 / 240)) * 4 - 4},
        {1e12f, (1 << 20) * 4 - 4},  // the numbering moves at most 2^20 rows at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        // Cleared for each case, so that the steps counted belong to this case's reports.
        Debug::ClearLines();
        scene->content->anchoredPosition = {0, c.y};
        // Calling Scroll directly gives a single report at this position, with no frame in which
        // the scroll view could pull the content back first.
        grid->Scroll({0, 0});
        EXPECT_LE(LinesWith("MOVE UP!"), poolRows);
        // 1e8 / 240 is 416666 whole rows, so the lowest number becomes 416666 * 4 - 4 = 1666660,
        // although five steps at most were logged.
        EXPECT_EQ(grid->GetBottomNum(), c.bottomNum);
        EXPECT_LT(grid->GetScrollProgress(), 240);
        // Whatever the distance, the remainder stays below one step, or the next report would move
        // rows again.
        EXPECT_GE(grid->GetScrollProgress(), 0);
        for (TableCell* cell : grid->GetCachePool()) EXPECT_FALSE(cell->GetImage()->enabled());

        scene->content->anchoredPosition = {0, 0};
        grid->Scroll({0, 1});
        EXPECT_LE(LinesWith("MOVE DOWN!"), poolRows);
        EXPECT_EQ(grid->GetBottomNum(), -4);
        EXPECT_EQ(ShownByPlace(), before);
        ExpectConsistent(40);
        Show(40);  // a float far from zero has lost the movement's last digits
    }
    // NaN must not stay in the stored position or progress: the next ordinary report has to show
    // the old places, and a scroll by 240 afterwards still has to move one row.
    scene->content->anchoredPosition = {0, std::nanf("")};
    grid->Scroll({0, 0.5f});
    scene->content->anchoredPosition = {0, 0};
    grid->Scroll({0, 1});
    EXPECT_EQ(ShownByPlace(), before);
    scene->ScrollTo(240);
    EXPECT_EQ(grid->GetBottomNum(), 0);
    ExpectConsistent(40);
}

TEST_F(TableViewControllerTest, ScrollReportsBeforeAnyContentMoveNothing) {
    // No content means no step length; a report must not spin.
    grid->Scroll({0, 0.5f});
    scene->content->anchoredPosition = {0, 500};
    grid->Scroll({0, 0.5f});
    // The panel did move by 500, so the lack of steps comes from the missing content, not from an
    // unchanged position.
    EXPECT_EQ(LinesWith("MOVE UP!"), 0);
}

TEST_F(TableViewControllerTest, AColumnCountThePoolCannotHoldIsRefused) {
    Show(40);
    grid->tilesNumInRow = 3;  // 7 rows of 3 would need 21 cells
    grid->SetContent("hair", PreviewPaths("hair", 8), nullptr, nullptr);
    // The refusal comes before anything is replaced: the 40 items stay, not the 8 just offered.
    EXPECT_EQ(grid->GetContent().size(), 40u);
    EXPECT_TRUE(Debug::Contains("cannot show 3 columns"));
    // The refused count remains in this field, so a fitting one must be set before content is
    // accepted again; two columns use the pool as ten rows.
    grid->tilesNumInRow = 2;
    Show(40);
    EXPECT_FLOAT_EQ(grid->GetTileSize(), (1000 - 3 * 40) / 2.0f);
    ExpectConsistent(40);
}

TEST_F(TableViewControllerTest, NewContentReleasesThePreviousPicturesButNotThoseShownAgain) {
    Show(40);
    EXPECT_EQ(scene->resources.cachedCount(), 40u);
    // The same tab laid out anew (a new screen size) keeps what its cells decoded.
    const engine::SpritePtr first = grid->GetContent()[0];
    ASSERT_TRUE(first->texture());
    Show(40);
    EXPECT_EQ(grid->GetContent()[0], first);
    EXPECT_TRUE(grid->GetContent()[0]->isLoaded());
    EXPECT_EQ(scene->resources.cachedCount(), 40u);
    Show(20);
    EXPECT_EQ(grid->GetContent()[0], first);
    EXPECT_EQ(scene->resources.cachedCount(), 20u);
    grid->SetContent("background", PreviewPaths("background", 12), nullptr, nullptr);
    EXPECT_EQ(scene->resources.cachedCount(), 12u);
    // A missing picture still takes its place in the grid.
    grid->SetContent("hair", {"p/hair_0", "p/nothing", "p/hair_2"}, nullptr, nullptr);
    ASSERT_NE(scene->CellShowing(1), nullptr);
    EXPECT_FALSE(scene->CellShowing(1)->GetImage()->sprite);
    EXPECT_NE(scene->CellShowing(2), nullptr);
}

TEST_F(TableViewControllerTest, PicturesAreReadOnlyWhenACellShowsThem) {
    Show(1000);
    // Every item has its sprite, but no file beyond the cells' was read.
    const auto& content = grid->GetContent();
    ASSERT_EQ(content.size(), 1000u);
    for (TableCell* cell : grid->GetCachePool()) {
        if (cell->GetImage()->enabled()) {
            // The test pictures are 2 x 2, so a width of 2 shows that the real file was read.
            EXPECT_EQ(cell->GetImage()->sprite->rect().width, 2);
        }
    }
    EXPECT_FALSE(content[999]->isLoaded());
    // The cache counts sprites handed out, whether or not their pictures have been read.
    EXPECT_EQ(scene->resources.cachedCount(), 1000u);
    // The cells that scroll into view read theirs.
    scene->ScrollTo(grid->GetScrollRectHeight() - 400);
    ExpectConsistent(1000);
    // Scrolling to the end gives item 999 a cell, and its picture now reports the real size.
    EXPECT_EQ(content[999]->rect().width, 2);
}
