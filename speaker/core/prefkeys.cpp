/*
 * Lists every key in one constant array, each converted to a KeyInfo row by its implicit constexpr
 * constructor, and hands the array out as a span for tools and tests.
 */
#include "speaker/core/prefkeys.h"

namespace core::pref {

namespace {

// A key declared in the header but not listed here is missed by anything that walks allKeys; the
// readers array itself is not listed, and its six keys appear one by one instead.
constexpr KeyInfo kAll[] = {
    memocolor,
    fontcolor,
    fontsize,
    fontname,
    FontStyle,  //
    Speaker,
    Rate,
    Volume,
    Model,
    Datetimetype,  //
    panel1,
    panel4,  //
    reader1,
    reader2,
    reader3,
    reader4,
    reader5,
    reader6,  //
    Lastposi,
    Line,  //
    Opendate,
    Scheduling,
    Weather,
    Runplaymp3,
    Playmode,
    default_volume,  //
    default_volume1,
    Mp3bj,
    MusicPath,
    DefaultMusicPath,
    ActivePageIndex,  //
    Grid_Hight,
    RzGroup4,
    Prompt_tone,
    Default_Voice,
    autoshut,
    shuttime,  //
    beforetime,
    alltimes,
    Pwd,
    Isdealy,
    Delay1,
    Delay2,
    Yinping,
    Readtimes,  //
    Intervaltime,
    remind,
    Tts_information,
    LogDays,
    Season,
    Loudness,
    LoudnessTarget,
    SpeechOffset,  //
    RemoteEnabled,
    RemotePort,
    RemoteLocalOnly,
    RemoteSalt,
    RemoteHash,  //
};

}  // namespace

std::span<const KeyInfo> allKeys() {
    return kAll;
}

}  // namespace core::pref
