#include "browser/TableViewController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "browser/LockBadge.h"
#include "browser/TableCell.h"
#include "model/Catalogue.h"
#include "platform/Platform.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Time.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/ScrollRect.h"
#include "platform/services/ResourceStore.h"

namespace {
constexpr engine::Color kSelecterColor{0.7294f, 0.89019f, 0.97254f, 1};
constexpr engine::Color kIndicatorColor{0.4f, 0.4f, 0.4f, 1};
// At most this many rows are skipped in one report: enough for any content
// (1000 parts are 500 rows), and it keeps the item numbers far inside 32 bits.
constexpr double kMaxSkippedRows = 1 << 20;

int32_t RowsFor(int32_t count, int32_t columns) {
    return static_cast<int32_t>(std::ceil(static_cast<float>(count) / static_cast<float>(columns)));
}
}  // namespace

void TableViewController::Start() {
    BuildPool();
    if (scrollRect && !listening_) {
        listening_ = true;
        scrollRect->onValueChanged.AddListener([this](engine::Vector2 np) { Scroll(np); });
    }
}

void TableViewController::BuildPool() {
    if (!cachePool.empty() || tilesNumInRow < 1) return;
    const int32_t n = tilesNumInRow;
    rowNum = RowsFor(cashSize, n);
    // Cells wait in the content panel (every picture off) until the first
    // content lays them out.
    engine::GameObject* home = partsContainerTransform ? partsContainerTransform->gameObject() : gameObject();
    const engine::SpritePtr badgeSprite = lockmarks::BadgeSprite();
    for (int32_t i = 0; i < rowNum; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            engine::GameObject* cellObject = home->CreateChild("Icon");
            engine::GameObject* pictureObject = cellObject->CreateChild("");

            auto* picture = pictureObject->AddComponent<engine::Image>();
            engine::RectTransform& pt = pictureObject->transform();
            pt.localScale = engine::Vector3::one();
            pt.SetAnchors({0, 0}, {1, 1});
            pt.pivot = {0, 1};
            pt.SetOffsetMin({0, 0});
            pt.SetOffsetMax({0, 0});
            picture->SetEnabled(false);

            // Over the picture: the veil and the badge of a locked item.
            engine::GameObject* veil = cellObject->CreateChild("lockVeil");
            auto* veilImage = veil->AddComponent<engine::Image>();
            veilImage->color = lockmarks::kVeilColor;
            veilImage->raycastTarget = false;
            veil->transform().SetAnchors({0, 0}, {1, 1});
            veil->transform().SetOffsetMin({0, 0});
            veil->transform().SetOffsetMax({0, 0});
            veil->SetActive(false);
            engine::GameObject* badge = cellObject->CreateChild("lockBadge");
            auto* badgeImage = badge->AddComponent<engine::Image>();
            badgeImage->sprite = badgeSprite;
            badgeImage->preserveAspect = true;
            badgeImage->raycastTarget = false;
            constexpr float inset = lockmarks::kBadgeInset, side = lockmarks::kBadgeFraction;
            badge->transform().SetAnchors({1 - inset - side, inset}, {1 - inset, inset + side});
            badge->transform().SetOffsetMin({0, 0});
            badge->transform().SetOffsetMax({0, 0});
            badge->SetActive(false);

            auto* selecter = cellObject->AddComponent<engine::Image>();
            selecter->color = kSelecterColor;
            selecter->SetEnabled(false);
            auto* button = cellObject->AddComponent<engine::Button>();
            auto* cell = cellObject->AddComponent<TableCell>();
            button->onClick.AddListener([this, cell] { click(cell); });

            cell->SetCell((i - 1) * n + j, picture, selecter, &cellObject->transform(), button);
            cell->SetLockMarks(veil, badge);
            cachePool.push_back(cell);
        }
    }
}

void TableViewController::SetContent(const std::string& title, const std::vector<std::string>& images,
                                     ItemClickFunction _clickFunction,
                                     ItemSelectedFunction _selectedFunction) {
    BuildPool();
    const int32_t n = tilesNumInRow;
    const int32_t poolRows = n >= 1 ? RowsFor(cashSize, n) : 0;
    if (n < 1 || !partsContainerTransform || static_cast<size_t>(poolRows) * n > cachePool.size()) {
        // The pool is built once; a column count it cannot lay out would index past it.
        engine::Debug::LogError("The part grid cannot show " + std::to_string(n) +
                                " columns with a pool of " + std::to_string(cachePool.size()) + " cells");
        return;
    }

    contentTitle = title;
    unlockedCount = Catalogue::UnlockedCount(title);
    clickFunction = std::move(_clickFunction);
    selectedFunction = std::move(_selectedFunction);

    engine::ResourceStore& store = engine::Platform::Resources();
    std::vector<engine::SpritePtr> loaded;
    loaded.reserve(images.size());
    // Only the names are looked up: a picture is read when a cell first shows it.
    for (const auto& path : images) loaded.push_back(store.LoadSpriteLazily(path));
    // The old content leaves the store's cache, but not the pictures the new
    // content shows again (the same tab laid out anew keeps what it decoded).
    std::unordered_set<const engine::Sprite*> kept;
    for (const auto& sprite : loaded) kept.insert(sprite.get());
    std::erase_if(
        content, [&kept](const engine::SpritePtr& sprite) { return !sprite || kept.contains(sprite.get()); });
    store.UnloadAssets(content);
    content = std::move(loaded);
    const int32_t items = static_cast<int32_t>(content.size());

    lastPosition = 0;
    scrollProgress = 0;
    bottomNum = -n;
    // The item that the next row recycled to the bottom starts with: the one
    // after the pool's last cell, whether or not the content reaches it, so
    // that rows moved away and back at the top are numbered correctly even
    // when the content is shorter than the pool.
    topNum = bottomNum + poolRows * n;

    rowNum = poolRows;
    const float width = partsContainerTransform->rect().width;
    tileSize = (width - padding * static_cast<float>(n + 1)) / static_cast<float>(n);
    cellSize = padding + tileSize;

    for (int32_t i = 0; i < rowNum; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            TableCell* cell = cachePool[static_cast<size_t>(i * n + j)];
            const int32_t num = (i - 1) * n + j;
            cell->Empty();
            if (num >= 0 && num < items) SetMovable(cell, num);
            cell->SetCurrentNumber(num);

            engine::RectTransform* t = cell->GetTransform();
            t->gameObject()->SetParent(partsContainerTransform->gameObject(), false);
            t->localScale = engine::Vector3::one();
            t->SetAnchors({0, 1}, {0, 1});
            t->pivot = {0, 1};
            t->SetLocalPosition({ColumnX(j), -padding - cellSize * static_cast<float>(i - 1)});
            t->sizeDelta = {tileSize, tileSize};
        }
    }

    rowNum = RowsFor(items, n);
    scrollRectHeight = padding + cellSize * static_cast<float>(rowNum);
    partsContainerTransform->sizeDelta = {0, scrollRectHeight};

    moveHeight = padding;
    scrollLimit = cellSize;
    FitScrollTrack();
    updateSelected();
}

float TableViewController::ColumnX(int32_t column) const {
    const float x = padding + cellSize * static_cast<float>(column);
    if (!rightToLeft || !partsContainerTransform) return x;
    return partsContainerTransform->rect().width - x - tileSize;
}

void TableViewController::SetMovable(TableCell* movable, int32_t num) {
    engine::Image* picture = movable->GetImage();
    picture->SetEnabled(true);
    movable->SetCurrentNumber(num);
    picture->sprite =
        num >= 0 && num < static_cast<int32_t>(content.size()) ? content[static_cast<size_t>(num)] : nullptr;
    ApplyLockState(movable, num);
}

void TableViewController::ApplyLockState(TableCell* cell, int32_t num) {
    if (num < unlockedCount || (Catalogue::IsBackground(contentTitle) && num <= unlockedCount))
        cell->UnLock();
    else
        cell->Lock();
}

void TableViewController::updateSelected() {
    updateSelected(cachePool);
}

void TableViewController::updateSelected(const std::vector<TableCell*>& selectels) {
    for (TableCell* cell : selectels) {
        const bool shows = cell->GetImage()->enabled();
        cell->Select(shows && selectedFunction && selectedFunction(cell->GetCurrentNumber()));
    }
}

void TableViewController::click(TableCell* cell) {
    if (clickFunction) clickFunction(cell->GetCurrentNumber());
    updateSelected();
}

void TableViewController::OnAllUnlocked() {
    for (TableCell* cell : cachePool) cell->UnLock();
    unlockedCount = std::numeric_limits<int32_t>::max();
}

void TableViewController::Scroll(engine::Vector2 np) {
    lastNormalizedY = np.y;
    FitScrollTrack();
    PlaceIndicator();
    scrollTimer = 1;

    if (!partsContainerTransform) return;
    const float y = partsContainerTransform->localPosition().y;
    // A position that is no number would leave the movement unusable for good.
    if (!std::isfinite(y)) return;
    deltaY = y - lastPosition;
    lastPosition = y;
    scrollProgress += deltaY;
    // Without a laid-out content there is no step length, and a zero or
    // negative one would never end the steps below.
    if (!(scrollLimit > 0) || cachePool.empty() || tilesNumInRow < 1) return;
    // The number of steps by division, not by counting: a report far past
    // the end would otherwise take one step (and one log line) per row. Every
    // row of the pool is refilled after as many steps as the pool has rows, so
    // the steps beyond those only move the numbering and the reference height,
    // which is done at once before the last pool-full of steps.
    const double limit = scrollLimit;
    if (scrollProgress >= scrollLimit) {
        const double steps = std::floor(scrollProgress / limit);
        scrollProgress = static_cast<float>(scrollProgress - steps * limit);
        const auto total = static_cast<int64_t>(std::min(steps, kMaxSkippedRows));
        const int64_t own = std::min<int64_t>(total, PoolRows());
        Skip(total - own);
        for (int64_t k = 0; k < own; ++k) MoveUp();
    }
    if (scrollProgress <= -scrollLimit) {
        const double steps = std::floor(-scrollProgress / limit);
        scrollProgress = static_cast<float>(scrollProgress + steps * limit);
        const auto total = static_cast<int64_t>(std::min(steps, kMaxSkippedRows));
        const int64_t own = std::min<int64_t>(total, PoolRows());
        Skip(-(total - own));
        for (int64_t k = 0; k < own; ++k) MoveDown();
    }
}

int32_t TableViewController::PoolRows() const {
    return static_cast<int32_t>(cachePool.size()) / tilesNumInRow;
}

void TableViewController::Skip(int64_t rows) {
    if (rows == 0) return;
    const auto items = static_cast<int64_t>(rows) * tilesNumInRow;
    topNum = static_cast<int32_t>(topNum + items);
    bottomNum = static_cast<int32_t>(bottomNum + items);
    // From the numbering rather than added up, so that a long move and the
    // move back return the rows to exactly where they were.
    moveHeight = padding + cellSize * static_cast<float>(bottomNum / tilesNumInRow + 1);
}

void TableViewController::MoveUp() {
    engine::Debug::Log("MOVE UP!");
    const int32_t n = tilesNumInRow;
    const int32_t items = static_cast<int32_t>(content.size());
    const int32_t remaining = static_cast<int32_t>(cachePool.size()) - n;
    const int32_t rows = remaining / n;
    for (int32_t k = 0; k < n; ++k) {
        TableCell* cell = cachePool[static_cast<size_t>(k)];
        cell->GetTransform()->SetLocalPosition(
            {ColumnX(k), -(moveHeight + cellSize * static_cast<float>(rows))});
        if (topNum >= 0 && topNum < items)
            SetMovable(cell, topNum);
        else
            cell->Empty();
        ++topNum;
        ++bottomNum;
    }
    moveHeight += cellSize;
    std::rotate(cachePool.begin(), cachePool.begin() + n, cachePool.end());
    updateSelected();
}

void TableViewController::MoveDown() {
    engine::Debug::Log("MOVE DOWN!");
    const int32_t n = tilesNumInRow;
    const int32_t items = static_cast<int32_t>(content.size());
    const size_t bottomStart = cachePool.size() - static_cast<size_t>(n);
    for (int32_t k = 0; k < n; ++k) {
        TableCell* cell = cachePool[bottomStart + static_cast<size_t>(k)];
        --topNum;
        --bottomNum;
        cell->GetTransform()->SetLocalPosition({ColumnX(n - 1 - k), -(moveHeight - 2 * cellSize)});
        if (bottomNum >= 0 && bottomNum < items)
            SetMovable(cell, bottomNum);
        else
            cell->Empty();
    }
    moveHeight -= cellSize;
    std::rotate(cachePool.begin(), cachePool.begin() + static_cast<std::ptrdiff_t>(bottomStart),
                cachePool.end());
    updateSelected();
}

void TableViewController::PlaceIndicator() {
    if (!scrollTransform) return;
    float v = (1 - lastNormalizedY) * scrollRectHeight;
    // An elastic pull past the bottom must not carry it out of its track.
    v = std::min(v, scrollRectHeight);
    v = std::max(v, scrollTransform->sizeDelta.y);
    scrollTransform->SetLocalPosition({scrollTransform->localPosition().x, -v});
}

void TableViewController::FitScrollTrack() {
    if (!scrollTrack || !scrollTransform) return;
    if (!(indicatorLength > 0)) indicatorLength = scrollTransform->sizeDelta.y;
    const float view = scrollTrack->rect().height;
    const float scale = scrollRectHeight > view && view > 0 ? view / scrollRectHeight : 1.0f;
    const engine::Vector2 size{scrollTransform->sizeDelta.x, indicatorLength / scale};
    if (scrollTrack->localScale.y == scale && scrollTransform->sizeDelta == size) return;
    scrollTrack->localScale = {1, scale, 1};
    scrollTransform->sizeDelta = size;
    // The same scroll position in the new proportions.
    PlaceIndicator();
}

void TableViewController::Update() {
    // The view changes height with the layout; the content with every SetContent.
    FitScrollTrack();
    scrollTimer -= engine::Time::deltaTime();
    if (scrollTimer >= 0 && scrollImage) {
        engine::Color c = kIndicatorColor;
        c.a = scrollTimer;
        scrollImage->color = c;
    }
}
