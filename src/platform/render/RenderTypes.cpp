/*
 * Gives the registry a name, settable fields and, for two types, callable methods for the camera,
 * the drawable visuals and the audio source. Each field or method is passed as a name with a
 * member pointer, so renaming the string changes what callers must write while renaming the member
 * does not. Most numeric fields also carry a check that states their accepted range. WorldVisual
 * is registered before the visuals that inherit from it, and one call sets up all the types.
 */
#include "platform/render/RenderTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldVisuals.h"

namespace eng {

void registerRenderAudioTypes(Registry& registry) {
    registry
        .add<Camera>("Camera")
        // A tiny view makes a world unit millions of pixels wide, past any allocation.
        .field("orthographicSize", &Camera::orthographicSize, checks::between(0.01f, 1.0e5f))
        .field("background", &Camera::background);
    registry.add<WorldVisual>("WorldVisual").field("sortingOrder", &WorldVisual::sortingOrder);
    // The lower bound of pixelsPerUnit is above zero, so zero and negative values both fall
    // outside the range.
    registry.add<SpriteView>("SpriteView")
        .inherits<WorldVisual>()
        .field("sprite", &SpriteView::sprite)
        .field("pixelsPerUnit", &SpriteView::pixelsPerUnit, checks::between(0.01f, 1.0e5f))
        .field("color", &SpriteView::color)
        .field("flipX", &SpriteView::flipX)
        .field("flipY", &SpriteView::flipY);
    // Either width may be zero, which lets a line taper to a point at one end.
    registry.add<PolylineView>("PolylineView")
        .inherits<WorldVisual>()
        .field("points", &PolylineView::points)
        .field("widthStart", &PolylineView::widthStart, checks::between(0.0f, 1.0e4f))
        .field("widthEnd", &PolylineView::widthEnd, checks::between(0.0f, 1.0e4f))
        .field("colorStart", &PolylineView::colorStart)
        .field("colorEnd", &PolylineView::colorEnd)
        .field("materialTint", &PolylineView::materialTint)
        .field("useWorldSpace", &PolylineView::useWorldSpace)
        .field("roundJoins", &PolylineView::roundJoins);
    // Adds no field of its own, only what comes with WorldVisual.
    registry.add<DiscBatch>("DiscBatch").inherits<WorldVisual>();
    // A count of zero is accepted, and speed and gravity may be negative, so both directions can
    // be given.
    registry.add<CelebrationEffect>("CelebrationEffect")
        .inherits<WorldVisual>()
        .field("style", &CelebrationEffect::style)
        // Every piece is kept and drawn each frame: a few thousand at most.
        .field("count", &CelebrationEffect::count, checks::wholeBetween(0, 5000))
        .field("colors", &CelebrationEffect::colors)
        .field("lifetime", &CelebrationEffect::lifetime, checks::between(0.0f, 600.0f))
        .field("speed", &CelebrationEffect::speed, checks::between(-1.0e4f, 1.0e4f))
        .field("gravity", &CelebrationEffect::gravity, checks::between(-1.0e4f, 1.0e4f))
        .field("size", &CelebrationEffect::size, checks::between(0.0f, 1.0e3f))
        .field("playOnStart", &CelebrationEffect::playOnStart)
        .method("play", &CelebrationEffect::play)
        .method("stop", &CelebrationEffect::stop);
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume, checks::between(0.0f, 1.0f))
        .field("playOnStart", &AudioSource::playOnStart)
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop);
}

}  // namespace eng
