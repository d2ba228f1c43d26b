#include "ar_room/TromoFeatures.h"

#include "app/Utils.h"

namespace tromo {

void TromoFeatures::bind(platform::TypeBuilder<TromoFeatures>& b) {
    b.TROMO_METHOD(ShopClicked).TROMO_METHOD(TipClicked);
}

void TromoFeatures::ShopClicked() {
    Utils::OpenShop();
}

// NOTE: The tip button is in the layout for a feature that has no content yet.
void TromoFeatures::TipClicked() {}

} // namespace tromo
