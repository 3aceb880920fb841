/*
 * Holds a fixed reference table of fifty parameter descriptions, each with a running hint, an id,
 * a display name, a kind, a plain range with step and skew, and a default in plain units. It also
 * provides a helper that turns a plain value into the 0 to 1 value a host works with. The hint
 * runs from 1 to 50 in the same order as the rows. The skew column is either the linear marker lin
 * or an exponent that normalised() applies to the linear proportion, so a test can compute the
 * expected normalised default, or any other point of a row, from the row alone.
 */
#pragma once

#include <cmath>

// What the host must see of the plug-in's 50 parameters, in host order.

namespace reference
{
// Only three kinds occur in the table, and rows of each kind share a shape, described at each
// enumerator.
enum class Kind
{
    // Every toggle row spans 0 to 1 with step 1, lin skew and a default of 0 or 1.
    toggle,
    // Number rows carry a continuous range whose step is a fraction such as 0.01 or 0.001, except
    // bpm, which steps by 1 from 1 to 250.
    number,
    // The three choice rows count from 0 with step 1, so end is the highest index (5 or 8) and the
    // default is an index within it.
    choice
};

// One row of the reference table; every field is a plain aggregate member, so the table can be
// written as brace lists.
struct Expected
{
    // Position of the row, rising by one from 1 to 50 down the table.
    int hint;
    const char* id;
    const char* name;
    Kind kind;
    // Range, step and default are in the parameter's plain units; skew is 1 for linear rows and an
    // exponent below 1 for the two attack rows and the two release rows.
    float start, end, step, skew, defaultValue;
};

// Marker for a linear row; normalised() compares skew against exactly 1.0f, so rows written with
// lin take the plain proportion and skip std::pow.
inline constexpr float lin = 1.0f;

// clang-format off
inline const Expected parameters[] = {
    {  1, "bypass",                "Bypass",              Kind::toggle, 0, 1, 1, lin, 0 },
    {  2, "makeup",                "Makeup",              Kind::toggle, 0, 1, 1, lin, 1 },
    {  3, "threshold",             "Threshold",           Kind::number, -60, 0, 0.01f, lin, -15 },
    {  4, "ratio",                 "Ratio",               Kind::number, 1, 20, 0.01f, lin, 5 },
    {  5, "knee",                  "Knee",                Kind::number, 1, 60, 0.01f, lin, 12 },
    {  6, "attack",                "Attack",              Kind::number, 0.1f, 100, 0.001f, 0.2299045f, 1 },
    {  7, "release",               "Release",             Kind::number, 10, 1500, 0.1f, 0.3796210f, 100 },
    {  8, "mix",                   "Mix",                 Kind::number, 0, 1, 0.01f, lin, 1 },
    {  9, "limitGr",               "Limit Max Gr",        Kind::number, -60, 0, 0.01f, lin, -60 },
    { 10, "releaseHold",           "Release Hold",        Kind::number, 0, 1000, 0.01f, lin, 0 },
    { 11, "bpm",                   "Bpm",                 Kind::number, 1, 250, 1, lin, 120 },
    { 12, "syncChoices",           "syncChoices",         Kind::choice, 0, 5, 1, lin, 4 },
    { 13, "output",                "Output",              Kind::number, 0, 30, 0.01f, lin, 0 },
    { 14, "holdReleaseSync",       "hold Sync Release",   Kind::toggle, 0, 1, 1, lin, 0 },
    { 15, "shiftSyncHoldPosition", "Shift Hold Sinc",     Kind::toggle, 0, 1, 1, lin, 0 },
    { 16, "syncReleaseToBpm",      "sync Release To Bpm", Kind::toggle, 0, 1, 1, lin, 0 },
    { 17, "setManualBPM",          "Set Bpm Manually",    Kind::toggle, 0, 1, 1, lin, 0 },
    { 18, "autoRelease",           "Auto Release",        Kind::toggle, 0, 1, 1, lin, 0 },
    { 19, "autoAttack",            "Auto Attack",         Kind::toggle, 0, 1, 1, lin, 0 },
    { 20, "autoKnee",              "Auto Knee",           Kind::toggle, 0, 1, 1, lin, 0 },
    { 21, "autoThreshold",         "Auto Threshold",      Kind::toggle, 0, 1, 1, lin, 0 },
    { 22, "sidechainEnabled",      "Sidechain Enabled",   Kind::toggle, 0, 1, 1, lin, 0 },
    { 23, "simpleInterface",       "simpleInterface",     Kind::toggle, 0, 1, 1, lin, 1 },
    { 24, "lookahead",             "Lookahead",           Kind::toggle, 0, 1, 1, lin, 0 },
    { 25, "showKnee",              "Show Knee",           Kind::toggle, 0, 1, 1, lin, 1 },
    { 26, "oversampling",          "Oversampling",        Kind::toggle, 0, 1, 1, lin, 0 },
    { 27, "os4X",                  "os4X",                Kind::toggle, 0, 1, 1, lin, 1 },
    { 28, "os8X",                  "os8X",                Kind::toggle, 0, 1, 1, lin, 0 },
    { 29, "makeupSmallUI",                "Makeup small",              Kind::toggle, 0, 1, 1, lin, 1 },
    { 30, "thresholdSmallUI",             "Threshold",                 Kind::number, -60, 0, 0.01f, lin, -15 },
    { 31, "ratioSmallUI",                 "Ratio Small",               Kind::number, 1, 20, 0.01f, lin, 5 },
    { 32, "attackSmallUI",                "Attack Small",              Kind::number, 0.1f, 100, 0.001f, 0.2299045f, 1 },
    { 33, "releaseSmallUI",               "Release Small UI Small",    Kind::number, 1, 1500, 0.1f, 0.3861328f, 1000 },
    { 34, "kneeSmallUI",                  "Knee Small",                Kind::number, 1, 60, 0.01f, lin, 12 },
    { 35, "outputSmallUI",                "Output Small",              Kind::number, 0, 30, 0.01f, lin, 0 },
    { 36, "holdReleaseSyncSmallUI",       "hold Sync Release Small",   Kind::toggle, 0, 1, 1, lin, 0 },
    { 37, "shiftSyncHoldPositionSmallUI", "Shift Hold Sync  Small",    Kind::toggle, 0, 1, 1, lin, 0 },
    { 38, "syncReleaseToBpmSmallUI",      "sync Release To Bpm Small", Kind::toggle, 0, 1, 1, lin, 0 },
    { 39, "setManualBPMSmallUI",          "Set Bpm Manually Small",    Kind::toggle, 0, 1, 1, lin, 0 },
    { 40, "autoReleaseSmallUI",           "Auto Release Small",        Kind::toggle, 0, 1, 1, lin, 0 },
    { 41, "autoAttackSmallUI",            "Auto Attack Small",         Kind::toggle, 0, 1, 1, lin, 0 },
    { 42, "autoKneeSmallUI",              "Auto Knee Small",           Kind::toggle, 0, 1, 1, lin, 0 },
    { 43, "autoThresholdSmallUI",         "Auto Threshold Small",      Kind::toggle, 0, 1, 1, lin, 0 },
    { 44, "presetChoicesSmallUI",         "Preset Choices",            Kind::choice, 0, 8, 1, lin, 0 },
    { 45, "mixSmallUI",                   "Mix Small",                 Kind::number, 0, 1, 0.01f, lin, 1 },
    { 46, "syncChoicesSmallUI",           "syncChoices Small",         Kind::choice, 0, 5, 1, lin, 3 },
    { 47, "limitGrSmallUI",               "Limit Max Gr small",        Kind::number, -60, 0, 0.01f, lin, -60 },
    { 48, "oversampleSmallUI",            "Oversampling Small",        Kind::toggle, 0, 1, 1, lin, 0 },
    { 49, "os4XSmallUI",                  "os4XSmall",                 Kind::toggle, 0, 1, 1, lin, 1 },
    { 50, "os8XSmallUI",                  "os8XSmall",                 Kind::toggle, 0, 1, 1, lin, 0 },
};
// clang-format on

/** The normalised value a host sees for a plain value of a linear or centre-skewed range. */
inline float normalised (const Expected& p, float plainValue)
{
    // Linear position of the value within the range: for threshold, -15 in -60..0 gives 45 / 60 =
    // 0.75. Nothing is clamped, so a value outside start..end yields a proportion outside 0..1.
    const auto proportion = (plainValue - p.start) / (p.end - p.start);
    // A skew below 1 lifts small proportions: the attack default 1 in 0.1..100 is 0.9 / 99.9 ≈
    // 0.009 linearly, and 0.009 raised to 0.2299045 is about 0.34.
    return p.skew == 1.0f ? proportion : std::pow (proportion, p.skew);
}
} // namespace reference
