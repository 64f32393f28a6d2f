#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <numbers>

// The learning module's animated scenes: a scene is a duration,
// a label and a builder of a flat list of timed drawing instructions (ops)
// in a scene space of 100 x 56 units, x to the right and y downwards.
// Angles grow clockwise on screen, as y points down.
namespace scene {

constexpr double kWidth = 100;
constexpr double kHeight = 56;

// The op kinds.
enum class Sk { disc, ring, line, rect, arc, poly, text, glow, lock, cross, tick, wave, spark, gate, seg, stack, cal, sign, scale };

// One drawing instruction: its kind, geometry and timing (seconds, scene
// units). Every field has its default.
struct Op {
    Sk kind = Sk::disc;
    double x = 0, y = 0;  // anchor (the centre for most kinds)
    double w = 0, h = 0;  // width and height; ring thickness (seg); amplitude (wave)
    double r = 0;         // radius; corner radius (rect)
    double r2 = -1;       // radius at the end of the move; negative: no change
    double x2 = 0, y2 = 0; // end of a line; right end of a wave
    double at = 0, dur = 0; // fade-in start and length; dur <= 0 switches on at `at`
    double tone = 1;      // opacity factor
    bool fill = false, draw = false, dash = false, up = false, sharp = false;
    double fromDx = 0, fromDy = 0; // entry offset
    double mx = 0, my = 0, mt = 0, md = 0.6; // move offset, start and length
    double out = -1;      // fade-out start (0.3 s long); negative: never
    double sh = 0, st = 0, sd = 0.6; // shake amplitude, start and length
    QString text;
    double a0 = 0, a1 = 2 * std::numbers::pi; // radians: arc angles, poly rotation, scale tilts
    int n = 5;            // poly vertices, wave cycles
    int i = 0;            // seg number, shake phase
    double size = 3.4;    // text size, scene units
};

using OpList = QList<Op>;

struct SceneDef {
    double duration = 0; // seconds
    std::function<OpList()> builder;
    QString label; // Indonesian, the accessibility label in every language

    OpList build() const { return builder ? builder() : OpList(); }
    // The player's clock length: duration in whole milliseconds.
    int durationMs() const;
};

} // namespace scene
