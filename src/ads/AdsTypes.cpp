/*
 * Passes the registry on to registerAdEmpty, the one registration made here.
 */
#include "ads/AdsTypes.h"

#include "ads/AdEmpty.h"

void registerAdsTypes(eng::Registry& registry) {
    registerAdEmpty(registry);
}
