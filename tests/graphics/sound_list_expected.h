// The game's sound list as the game's design gives it: every member, in order, with its kind and
// asset name. Written out by hand, independently of assets/sounds/sounds.manifest, so that the
// tests can hold the manifest, the generated class and the made files against it.
#pragma once

namespace soundlisttest
{

// The tests' own set of kinds, kept apart from the loader's constants and the manifest's
// SoundKind. Each test translates it before comparing, so a new kind must also be added to those
// translations; until then one would treat it as a loop and the other as a plain sound.
enum class Kind
{
    Sound,
    SoundStream,
    SoundLoop,
};

// A plain aggregate: the rows below fill it by position, so reordering these fields means
// rewriting the rows.
struct ExpectedMember
{
    // The manifest test checks this against the array index plus one, so the first row must say 1
    // and the last 63. A row dropped or moved without renumbering is caught there.
    int position;  // 1-based, in declaration order
    // Compared as text with the member's name in the class and in the manifest, so the spelling
    // and case must match exactly.
    char const* member;
    // Decides which loader kind is expected, whether the manifest must give a recipe, and whether
    // the member belongs in mSoundList.
    Kind kind;
    char const* assetName;
};

// The order of the rows is part of what is tested, since the tests match them by index with the
// class members, the queued assets and the manifest entries. There are 63: 50 effects, 6 streams,
// 3 loops and 4 variant sounds. The array's size follows from its rows, but the tests also state
// the counts 57, 54, 6 and 3 as numbers, and those must change along with the rows.
inline constexpr ExpectedMember kExpectedSounds[] = {
    {1, "mSndClick", Kind::Sound, "sounds://click"},
    {2, "mSndAlert", Kind::Sound, "sounds://alert"},
    {3, "mSndAlienHit", Kind::Sound, "sounds://alienhit"},
    {4, "mSndBell", Kind::Sound, "sounds://bell"},
    {5, "mSndBoom", Kind::Sound, "sounds://boom"},
    {6, "mSndBossShoot", Kind::Sound, "sounds://bossshoot"},
    {7, "mSndComputerDoor", Kind::Sound, "sounds://computerdoor"},
    {8, "mSndComputron", Kind::Sound, "sounds://computron"},
    {9, "mSndCrateThudHard", Kind::Sound, "sounds://crate_thud_hard"},
    {10, "mSndCrateThudSoft", Kind::Sound, "sounds://crate_thud_soft"},
    {11, "mSndCritterScreech", Kind::Sound, "sounds://critterscreech"},
    {12, "mSndCrumble", Kind::Sound, "sounds://crumble"},
    {13, "mSndCrystal", Kind::Sound, "sounds://crystal"},
    {14, "mSndDie", Kind::Sound, "sounds://die"},
    {15, "mSndDrip", Kind::Sound, "sounds://drip"},
    {16, "mSndDripHelm", Kind::Sound, "sounds://driphelm"},
    {17, "mSndEvaporate", Kind::Sound, "sounds://evaporate"},
    {18, "mSndExplodeCrate", Kind::Sound, "sounds://explodecrate"},
    {19, "mSndGooped", Kind::Sound, "sounds://gooped"},
    {20, "mSndGotCoin", Kind::Sound, "sounds://gotcoin"},
    {21, "mSndHappyComputer", Kind::Sound, "sounds://happycomputer"},
    {22, "mSndHitHelmet", Kind::Sound, "sounds://hit_helmet"},
    {23, "mSndJump", Kind::Sound, "sounds://jump"},
    {24, "mSndKillBoss", Kind::Sound, "sounds://killboss"},
    {25, "mSndLaser", Kind::Sound, "sounds://laser"},
    {26, "mSndLaserHit", Kind::Sound, "sounds://laserhit"},
    {27, "mSndLaserOuch", Kind::Sound, "sounds://laserouch"},
    {28, "mSndMenu", Kind::Sound, "sounds://menu"},
    {29, "mSndModem", Kind::Sound, "sounds://modem"},
    {30, "mSndOpenDoor", Kind::Sound, "sounds://opendoor"},
    {31, "mSndPhageNibble", Kind::Sound, "sounds://PhageNibble"},
    {32, "mSndPhageStop", Kind::Sound, "sounds://PhageStop"},
    {33, "mSndPlateClack", Kind::Sound, "sounds://plate_clack"},
    {34, "mSndPlink", Kind::Sound, "sounds://Plink"},
    {35, "mSndPlop", Kind::Sound, "sounds://plop"},
    {36, "mSndPowerup", Kind::Sound, "sounds://powerup"},
    {37, "mSndRadio", Kind::Sound, "sounds://radio"},
    {38, "mSndRedPop", Kind::Sound, "sounds://redpop"},
    {39, "mSndRedPopEmerge", Kind::Sound, "sounds://redpop_emerge"},
    {40, "mSndRobotOuch", Kind::Sound, "sounds://robotouch"},
    {41, "mSndRocket", Kind::Sound, "sounds://rocket"},
    {42, "mSndSelect", Kind::Sound, "sounds://select"},
    {43, "mSndSwitch", Kind::Sound, "sounds://switch"},
    {44, "mSndTelematicOn", Kind::Sound, "sounds://telematicon"},
    {45, "mSndTeleport", Kind::Sound, "sounds://teleport"},
    {46, "mSndTeleSizzle", Kind::Sound, "sounds://telesizzle"},
    {47, "mSndVelcro", Kind::Sound, "sounds://velcro"},
    {48, "mSndWake", Kind::Sound, "sounds://wake"},
    {49, "mSndWin", Kind::Sound, "sounds://win"},
    {50, "mSndZoing", Kind::Sound, "sounds://zoing"},
    {51, "mMusicEraser", Kind::SoundStream, "sounds://music_eraser__STREAM"},
    {52, "mMusicGameplay1", Kind::SoundStream, "sounds://music_gameplay1__STREAM"},
    {53, "mMusicGameplay2", Kind::SoundStream, "sounds://music_gameplay2__STREAM"},
    {54, "mMusicGameplay3", Kind::SoundStream, "sounds://music_gameplay3__STREAM"},
    {55, "mMusicTitle", Kind::SoundStream, "sounds://music_title__STREAM"},
    {56, "mMusicYouCanLevelUp", Kind::SoundStream, "sounds://youcanlevelup__STREAM"},
    {57, "mLoopHiss", Kind::SoundLoop, "sounds://hiss__LOOP"},
    {58, "mLoopReportAbuse", Kind::SoundLoop, "sounds://reportabuse__LOOP"},
    {59, "mLoopThrob", Kind::SoundLoop, "sounds://throb__LOOP"},
    {60, "mSndBubble1", Kind::Sound, "sounds://bubble/bubble1"},
    {61, "mSndBubble2", Kind::Sound, "sounds://bubble/bubble2"},
    {62, "mSndScratch", Kind::Sound, "sounds://crate_scratch/scratch"},
    {63, "mSndScratch2", Kind::Sound, "sounds://crate_scratch/scratch2"},
};

}  // namespace soundlisttest
