#include "platform/render/RenderTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldVisuals.h"

namespace eng {

void registerRenderAudioTypes(Registry& registry) {
    registry.add<Camera>("Camera")
        .field("orthographicSize", &Camera::orthographicSize)
        .field("background", &Camera::background);
    registry.add<WorldVisual>("WorldVisual").field("sortingOrder", &WorldVisual::sortingOrder);
    registry.add<SpriteView>("SpriteView")
        .inherits<WorldVisual>()
        .field("sprite", &SpriteView::sprite)
        .field("pixelsPerUnit", &SpriteView::pixelsPerUnit)
        .field("color", &SpriteView::color)
        .field("flipX", &SpriteView::flipX)
        .field("flipY", &SpriteView::flipY);
    registry.add<PolylineView>("PolylineView")
        .inherits<WorldVisual>()
        .field("points", &PolylineView::points)
        .field("widthStart", &PolylineView::widthStart)
        .field("widthEnd", &PolylineView::widthEnd)
        .field("colorStart", &PolylineView::colorStart)
        .field("colorEnd", &PolylineView::colorEnd)
        .field("materialTint", &PolylineView::materialTint)
        .field("useWorldSpace", &PolylineView::useWorldSpace)
        .field("roundJoins", &PolylineView::roundJoins);
    registry.add<DiscBatch>("DiscBatch").inherits<WorldVisual>();
    registry.add<CelebrationEffect>("CelebrationEffect")
        .inherits<WorldVisual>()
        .field("style", &CelebrationEffect::style)
        .field("count", &CelebrationEffect::count)
        .field("colors", &CelebrationEffect::colors)
        .field("lifetime", &CelebrationEffect::lifetime)
        .field("speed", &CelebrationEffect::speed)
        .field("gravity", &CelebrationEffect::gravity)
        .field("size", &CelebrationEffect::size)
        .field("playOnStart", &CelebrationEffect::playOnStart)
        .method("play", &CelebrationEffect::play)
        .method("stop", &CelebrationEffect::stop);
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("playOnStart", &AudioSource::playOnStart)
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop);
}

}  // namespace eng
