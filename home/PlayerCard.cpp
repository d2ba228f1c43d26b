/*
 * Builds a card from two objects: a coloured background of fixed size and, as its child, a label
 * with the player's name.
 */
#include "home/PlayerCard.h"

#include "data/PlayerConfig.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

GameObject& makePlayerCard(GameObject& parent, const PlayerConfig& config) {
    GameObject& card = GameObject::Create(config.NAME, &parent, TransformKind::Rect);
    // The rectangle can be dereferenced unchecked because the object was just created with a
    // rectangle transform.
    RectTransform& rect = *card.rectTransform();
    rect.sizeDelta = {220, 120};
    auto& back = card.AddComponent<Image>();
    back.color = Color{0.11f, 0.2f, 0.32f, 1};
    GameObject& label = GameObject::Create("Name", &card, TransformKind::Rect);
    // The label takes its size from the card, so only the card's size is set.
    label.rectTransform()->stretchToParent();
    auto& text = label.AddComponent<Text>();
    text.text = config.NAME;
    text.fontSize = 30;
    text.color = Color::white();
    return card;
}

} // namespace tromo
