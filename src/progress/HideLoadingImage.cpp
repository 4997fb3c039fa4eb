/*
 * Picks one of two colours by the platform AdEmpty reports and writes it to the image on the same
 * object, once at start, so a later change of either field does not show.
 */
#include "progress/HideLoadingImage.h"

#include "ads/AdEmpty.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiImage.h"

void HideLoadingImage::onStart() {
    eng::UiImage* image = object().get<eng::UiImage>();
    if (!image) {
        engine().log().error("HideLoadingImage: no image on " + object().path());
        return;
    }
    image->color = AdEmpty::CurrentPlatform() == AdEmpty::platformName::MI ? hideColor : showColor;
}

void registerHideLoadingImage(eng::Registry& registry) {
    registry.add<HideLoadingImage>("HideLoadingImage")
        .field("hideColor", &HideLoadingImage::hideColor)
        .field("showColor", &HideLoadingImage::showColor);
}
