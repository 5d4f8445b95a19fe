#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "browser/BrowserCallbacks.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Sprite.h"

class TableCell;

namespace engine {
class Image;
class RectTransform;
class ScrollRect;
}  // namespace engine

// The scrolling part grid. It never holds more than a fixed pool of cells:
// when a row of cells leaves the view at one end it is moved to the other end
// and refilled, so a layer of 1000 parts costs the same 20 objects as one of 8.
class TableViewController : public engine::ComponentOf<TableViewController> {
  public:
    TableViewController() = default;
    // Owns its cell pool and listens to its scroll view: one per screen, never on a template.
    TableViewController(const TableViewController&) = delete;

    // Scene references and values.
    // The content panel: the scrolled panel holding the cells; origin at its top-left corner.
    engine::RectTransform* partsContainerTransform = nullptr;
    // The scroll view whose position reports drive `Scroll`; the grid listens to it once started.
    engine::ScrollRect* scrollRect = nullptr;
    engine::RectTransform* scrollTransform = nullptr;  // the scroll indicator's rectangle
    engine::Image* scrollImage = nullptr;              // the scroll indicator's image
    // The track the indicator moves in, its pivot at the view's top edge; may
    // be null. The grid scales it so that the whole content maps onto the
    // view's height, which keeps the indicator inside the view however long
    // the content is, at the length it had when the grid started.
    engine::RectTransform* scrollTrack = nullptr;
    float padding = 40;
    int32_t tilesNumInRow = 4;
    int32_t cashSize = 20;
    // Right-to-left languages read the rows from the right: the first item of
    // a row in its rightmost column.
    bool rightToLeft = false;

    // Replaces the content and lays the pool out from the top. `images` are
    // resource paths, one per item; `_selectedFunction` may be empty.
    void SetContent(const std::string& title, const std::vector<std::string>& images,
                    ItemClickFunction _clickFunction, ItemSelectedFunction _selectedFunction);
    // Fills one cell with item `num`.
    void SetMovable(TableCell* movable, int32_t num);
    // Handler of the scroll view's position event (y: 1 at the top, 0 at the bottom).
    void Scroll(engine::Vector2 np);
    void updateSelected();
    void updateSelected(const std::vector<TableCell*>& selectels);
    // Press handler of every cell.
    void click(TableCell* cell);
    // Shows every item unlocked until the next SetContent.
    void OnAllUnlocked();

    // Builds the cell pool unless it exists. Runs when the component starts and,
    // should the editor fill the grid first, on the first SetContent.
    void BuildPool();
    bool hasPool() const { return !cachePool.empty(); }

    const std::vector<TableCell*>& GetCachePool() const { return cachePool; }
    const std::string& GetContentTitle() const { return contentTitle; }
    const std::vector<engine::SpritePtr>& GetContent() const { return content; }
    float GetTileSize() const { return tileSize; }
    float GetCellSize() const { return cellSize; }
    float GetScrollRectHeight() const { return scrollRectHeight; }
    float GetScrollProgress() const { return scrollProgress; }
    float GetMoveHeight() const { return moveHeight; }
    int32_t GetTopNum() const { return topNum; }
    int32_t GetBottomNum() const { return bottomNum; }
    int32_t GetUnlockedCount() const { return unlockedCount; }
    float GetScrollTimer() const { return scrollTimer; }

  protected:
    void Start() override;
    void Update() override;
    // Maps the content onto the track (see scrollTrack).
    void FitScrollTrack();
    // The indicator at the last reported scroll position.
    void PlaceIndicator();

  private:
    // Where the cells of a column sit across the content panel, from its left edge.
    float ColumnX(int32_t column) const;
    // Lock marks or not, by the unlock counter (the background content has
    // one extra free cell: its first item is the gallery picker).
    void ApplyLockState(TableCell* cell, int32_t num);
    void MoveUp();
    void MoveDown();
    int32_t PoolRows() const;
    // Moves the numbering and the reference height by `rows` steps (down
    // when negative) without touching a cell: the part of a long move whose
    // cells the last pool-full of steps refills anyway.
    void Skip(int64_t rows);

    std::string contentTitle;
    std::vector<TableCell*> cachePool;
    ItemSelectedFunction selectedFunction;
    float tileSize = 0;
    float cellSize = 0;
    int32_t rowNum = 0;
    int32_t topNum = 0;
    int32_t bottomNum = 0;
    ItemClickFunction clickFunction;
    std::vector<engine::SpritePtr> content;
    int32_t unlockedCount = 0;
    float scrollRectHeight = 0;
    float moveHeight = 0;
    float lastPosition = 0;
    float deltaY = 0;
    float scrollProgress = 0;
    float scrollLimit = 0;
    float scrollTimer = 0;
    float indicatorLength = 0;
    float lastNormalizedY = 1;
    bool listening_ = false;
};
