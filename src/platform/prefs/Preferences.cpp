/*
 * Puts a PrefStore behind an engine service: calls pass straight through to the store, while its
 * hooks turn errors into log lines and file activity into trace events. Changes reach the file
 * through the store's own delay, driven by the tick at frame end, or sooner by an explicit flush,
 * a scene load or destruction. Trace events named for requests come from the methods, those for
 * completed writes from the hooks.
 */
#include "platform/prefs/Preferences.h"

#include "platform/prefs/PrefStore.h"

namespace eng {

Preferences::Preferences(Engine& engine, const std::filesystem::path& file)
    : engine_(engine), file_(file), store_(std::make_unique<PrefStore>()) {
    PrefEvents ev;
    ev.error = [this](std::string_view message) {
        engine_.log().error(std::string(message));
        engine_.trace().write({{"event", "prefsError"}, {"text", std::string(message)}});
    };
    ev.wrote = [this](std::string_view key, std::int32_t value) {
        engine_.trace().write(
            {{"event", "prefWritten"}, {"key", std::string(key)}, {"value", value}});
    };
    ev.flushed = [this](std::size_t keys, bool ok) {
        engine_.trace().write({{"event", "flush"}, {"keys", keys}, {"ok", ok}});
    };
    ev.erasedAll = [this] { engine_.trace().write({{"event", "eraseAllWritten"}}); };
    store_->setEvents(std::move(ev));
    // The hooks must already be set here, or a problem met while opening would go unreported.
    store_->open(file);
}

Preferences::~Preferences() {
    store_->flush();
    // The hooks capture this object, and the store's destructor flushes again if anything is still
    // pending, so they are dropped first.
    store_->setEvents({});
}

std::int32_t Preferences::getInt(std::string_view key, std::int32_t def) const {
    return store_->getInt(key, def);
}

bool Preferences::hasKey(std::string_view key) const {
    return store_->hasKey(key);
}

void Preferences::setInt(std::string_view key, std::int32_t value) {
    store_->setInt(key, value);
    engine_.trace().write({{"event", "pref"}, {"key", std::string(key)}, {"value", value}});
}

bool Preferences::flush() {
    engine_.trace().write({{"event", "flushRequest"}});
    return store_->flush();
}

void Preferences::eraseAll() {
    store_->eraseAll();
    engine_.trace().write({{"event", "eraseAll"}});
}

std::vector<std::pair<std::string, std::int32_t>> Preferences::all() const {
    return store_->all();
}

void Preferences::onFrameEnd() {
    store_->tick(engine_.time().realTimePrecise());
}

void Preferences::onSceneLoaded() {
    if (store_->hasPending()) store_->flush();
}

}  // namespace eng
