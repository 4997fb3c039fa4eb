#pragma once
// Every key the game keeps in the preferences store, with its default: the one place where they
// are named. Every value is a 32-bit signed integer; an absent key reads as its default.
#include <cstdint>
#include <string>
#include <string_view>

struct PrefKeys {
    /// Hints in stock; written only through PrefManager::Hints.
    static constexpr std::string_view Hint = "_Hint";
    static constexpr std::int32_t HintDefault = 3;

    /// Level keys: the level number in plain decimal digits ("1", "12"), the same text as the
    /// level's scene name. 1 = unlocked; absent or 0 = locked.
    static std::string Level(int levelNumber);
    static constexpr std::int32_t LevelDefault = 0;
    static constexpr std::int32_t LevelUnlocked = 1;
    /// The unlock search looks at levels 1 to this.
    static constexpr int LastLevel = 100;

    /// Star keys: "Star" directly followed by the level's scene name ("Star7"); 0 to 3.
    static std::string Star(std::string_view levelName);
    static constexpr std::int32_t StarDefault = 0;

    /// The chest reward panel has been shown once (1).
    static constexpr std::string_view ChestShown = "HasBeenShowChestPanel";
    static constexpr std::int32_t ChestShownDefault = 0;

    /// The sound setting: 1 on, 0 off (every voice muted).
    static constexpr std::string_view Sound = "Sound";
    static constexpr std::int32_t SoundOn = 1;
    static constexpr std::int32_t SoundOff = 0;
    static constexpr std::int32_t SoundDefault = SoundOn;

    /// Reward-unlock buttons use a key of their own choice (a GUID, their parent's name or a
    /// text set in the scene); 1 = paid for with a video.
    static constexpr std::int32_t RewardButtonDefault = 0;
    static constexpr std::int32_t RewardButtonUnlocked = 1;
};
