/*
 * Relays presses and drags to a DragRotate, either the one set in DragRotateObj or one looked up
 * from the parent upwards. Start does the first lookup, and later enables and releases repeat it
 * for a target that was looked up.
 */
#include "input/DragRotateItem.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"

namespace tromo {

using namespace platform;

void DragRotateItem::bind(TypeBuilder<DragRotateItem>& b) {
    b.TROMO_FIELD(DragRotateObj);
}

void DragRotateItem::find() {
    mTrans = &transform();
    if (DragRotateObj) {
        mDrag = DragRotateObj;
        mAutoFind = false;
        return;
    }
    GameObject* parent = gameObject().parent();
    mDrag = parent ? parent->GetComponentInParent<DragRotate>() : nullptr;
    mAutoFind = true;
}

void DragRotateItem::Start() {
    find();
    mStarted = true;
}

void DragRotateItem::OnEnable() {
    // A set target is kept while it is alive; a dead or looked-up one is searched for again.
    if (mStarted && (mAutoFind || !mDrag))
        find();
}

void DragRotateItem::OnPress(bool pressed) {
    if (!isActiveAndEnabled())
        return;
    // The release goes out before find() below can switch to another target.
    if (DragRotate* drag = mDrag.get())
        drag->OnPress(pressed);
    // The object may have been moved under another control while it was held.
    if (!pressed && mAutoFind)
        find();
}

void DragRotateItem::OnDrag(Vector2 delta) {
    if (!isActiveAndEnabled())
        return;
    if (DragRotate* drag = mDrag.get())
        drag->OnDrag(delta);
}

void DragRotateItem::OnPointerDown(PointerEventData&) {
    OnPress(true);
}

void DragRotateItem::OnPointerUp(PointerEventData&) {
    OnPress(false);
}

void DragRotateItem::OnDrag(PointerEventData& eventData) {
    OnDrag(eventData.delta);
}

} // namespace tromo
