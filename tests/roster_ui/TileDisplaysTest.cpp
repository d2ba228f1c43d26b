/*
 * Checks three display pieces on a bare test canvas: a wall of player icons, a card and a tooltip.
 * SetUp signs in and waits for the roster's sprites, because the wall and card tests take their
 * expected picture names from the roster manager. Each test makes a sized panel, adds the
 * component under test and then steps the app or calls the component directly.
 */
#include "platform/engine/Input.h"
#include "platform/headless/TouchScript.h"
#include "platform/ui/Image.h"
#include "registration/CardItem.h"
#include "roster_ui/TilesBackground.h"
#include "roster_ui/tooltips.h"
#include "tests/roster_ui/RosterPageFixture.h"

#include <memory>
#include <string>

namespace tromo::testing {
namespace {

using namespace platform;

// The small display pieces of the roster screens, with the catalogue's pictures loaded.
class TileDisplaysTest : public RosterPageFixture {
protected:
    void SetUp() override {
        RosterPageFixture::SetUp();
        signInWithRoster();
        // A failed assertion in SetUp keeps the test body from running, so no test reads sprites
        // that have not been loaded.
        ASSERT_TRUE(app().runUntil([&] { return roster().didLoadSprites; }, 10));
        canvas = &GameObject::Create("TestCanvas", nullptr, TransformKind::Rect);
        canvas->AddComponent<Canvas>();
        canvas->rectTransform()->stretchToParent();
    }
    // The panel becomes a child of the test canvas, so this works only after SetUp has created it.
    GameObject& panel(const char* name, Vector2 size) {
        GameObject& o = GameObject::Create(name, canvas, TransformKind::Rect);
        o.rectTransform()->sizeDelta = size;
        return o;
    }
    GameObject* canvas = nullptr;
};

TEST_F(TileDisplaysTest, TheTileWallFillsItsRowsWithStaggeredWhiteIcons) {
    ASSERT_GE(roster().playerIconSprites.size(), 9u);
    GameObject& wall = panel("Wall", {200, 400});
    auto& background = wall.AddComponent<TilesBackground>();
    background.rows = 2;
    background.spacing = {10, 20};
    app().step(3);
    // 200 / 96 leaves two columns, and each row holds two more.
    ASSERT_EQ(background.tiles.size(), 8u);
    auto at = [&](std::size_t i) {
        return background.tiles[i]->gameObject().rectTransform()->anchoredPosition;
    };
    // The horizontal step is 96 + 10 = 106, which puts tile 3 at 318. The vertical step is 96 + 20
    // = 116 downwards, so tile 4 opens the second row at y = -116, and tile 5 sits at x = 106 - 48
    // = 58.
    EXPECT_EQ(at(0), (Vector2{0, 0}));
    EXPECT_EQ(at(3), (Vector2{3 * 106.0f, 0}));
    EXPECT_EQ(at(4), (Vector2{-48, -116})) << "odd rows are shifted by half an icon";
    EXPECT_EQ(at(5), (Vector2{106 - 48, -116}));
    EXPECT_EQ(background.tiles[1]->gameObject().name(), roster().playerIconSprites[1]->name);
    EXPECT_EQ(background.tiles[1]->image->sprite, roster().playerIconSprites[1]->name);
    EXPECT_EQ(background.tiles[1]->image->color, Color::white());
}

TEST_F(TileDisplaysTest, ACardShowsItsTilesArtworkUnderThePlayersName) {
    GameObject& card = panel("Card", {300, 400});
    auto& item = card.AddComponent<CardItem>();
    // The image is assigned before init(), which puts the tile's sprite on it.
    item.image = &card.AddComponent<Image>();
    const Tile& tile = roster().getRosterResult().Tiles.front();
    item.init(tile);
    EXPECT_EQ(card.name(), tile.Player);
    ASSERT_NE(roster().getItemSprite(&tile), nullptr);
    EXPECT_EQ(item.image->sprite, roster().getItemSprite(&tile)->name);
}

TEST_F(TileDisplaysTest, ATooltipGrowsInAndTheNextPressOnceItIsShownClosesIt) {
    GameObject& tip = panel("Tip", {300, 100});
    // Starts at scale zero so that the growth to 1 can be measured.
    tip.transform().localScale = {0, 0, 0};
    auto& tooltip = tip.AddComponent<tooltips>();
    tooltip.tooltipsTrans = &tip.transform();
    TouchScript touches(app().engine());
    tooltip.Show();
    // isShown is already set while the tooltip grows, but showDone is not, and a press counts as a
    // closing one only after that.
    touches.down(0, {10, 10}).up(0);
    app().step(2);
    EXPECT_TRUE(tooltip.isShown) << "a press while it grows does not close it";
    app().advance(0.3f);
    EXPECT_TRUE(tooltip.showDone);
    EXPECT_FLOAT_EQ(tip.transform().localScale.x, 1);
    touches.down(0, {10, 10}).up(0);
    // The flag drops within two steps, while the scale needs the further 0.3 seconds to shrink
    // back to zero.
    app().step(2);
    EXPECT_FALSE(tooltip.isShown);
    app().advance(0.3f);
    EXPECT_FLOAT_EQ(tip.transform().localScale.x, 0);
}

} // namespace
} // namespace tromo::testing
