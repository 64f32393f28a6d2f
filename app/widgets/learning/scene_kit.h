#pragma once

#include "widgets/learning/scene_def.h"

#include <QPointF>

// The scene kit: short builders that make ops from a few
// numbers, so that a scene reads as a list of calls. Positional arguments in
// a fixed order; the named ones as designated initialisers, e.g.
// D(2, 28, 0.2, 1.6, 1.2, {.md = 0.7, .mt = 1.2, .mx = 42}). Every builder
// returns new ops and keeps nothing.
namespace scene::kit {

struct TOpt { double dy = 0, out = -1, tone = 1; };
struct DOpt { int i = 0; double md = 0.6, mt = 0, mx = 0, my = 0, out = -1, sd = 0.6, sh = 0, st = 0, tone = 1; };
struct LOpt { bool dash = false; double out = -1, tone = 1; };
struct GOpt { double tone = 0.9; };
struct BOpt {
    bool dash = false, draw = false;
    double dy = 0;
    bool fill = false;
    double md = 0.6, mt = 0, mx = 0, my = 0, out = -1, r = 1.2, tone = 1;
    bool up = false;
};
struct ROpt { bool dash = false, draw = true, fill = false; double md = 0.6, mt = 0, my = 0, out = -1, r2 = -1, tone = 1; };
struct PgOpt { double rot = 0, tone = 1; };
struct WOpt { double out = -1; bool sharp = false; double tone = 1; };
struct ArchOpt { bool fill = true; double tone = 1; };
struct PetakOpt { double d = 0.35, h = 26, y = 30; };

// Any kind of op with its anchor and fade-in; set the other fields on it
// (gates, locks, arcs, segments, signs, scales, stacks, calendars, sparks).
Op O(Sk kind, double x, double y, double dur, double at);

// A text op; dy is its entry offset.
Op T(const QString &text, double x, double y, double dur, double size, double at, TOpt o = {});
// A disc.
Op D(double x, double y, double dur, double r, double at, DOpt o = {});
// A line from (x, y) to (x2, y2), drawn on.
Op L(double x, double y, double x2, double y2, double dur, double at, LOpt o = {});
// A glow.
Op G(double x, double y, double r, double dur, double at, GOpt o = {});
// A rounded box; o.r is its corner radius, o.dy its entry offset.
Op B(double x, double y, double w, double h, double dur, double at, BOpt o = {});
// A ring, drawn on unless told otherwise; no horizontal move.
Op R(double x, double y, double r, double dur, double at, ROpt o = {});
// A regular polygon of n vertices rotated by o.rot, drawn on.
Op Pg(int n, double x, double y, double r, double dur, double at, PgOpt o = {});
// A wave of n cycles from x to x2 around y with amplitude h, drawn on.
Op W(int n, double x, double x2, double y, double h, double dur, double at, WOpt o = {});
// A cross of half-size r, drawn on over 0.3 s.
Op X(double x, double y, double r, double at);
// A check mark of size r, drawn on over 0.3 s.
Op Ck(double x, double y, double r, double at);

// The four segments of the upper half ring around (x, y), outer radius r and
// thickness w, segment k from at + k·step: filled blocks, or outlines drawn
// on with fill false.
OpList arch(double dur, double r, double step, double at, double w, double x, double y, ArchOpt o = {});
// A compass rose centred on x = 50: glow, two rings, four ticks, a pivot.
OpList compass(double y, double r, double step, double at);
// Four plots at x 17, 39, 61, 83 (18 wide): the first `count` filled, the
// others dashed outlines drawn on; 4 + count ops.
OpList petak4(int count, double step, PetakOpt o = {});
// A study circle: a glow, a ring and nine seated people on an upper half ellipse.
OpList majlis();
// Vertex k of the pentagon of radius r around (50, 30); vertex 0 on top,
// numbered clockwise on screen.
QPointF pentaPt(int k, double r);

// The fixed pseudo-random number of the library's scatters:
// |sin(12.9898·k + c)·43758.5453| mod 1.
double scatter(int k, double c);
// A text in the interface language of the moment (Indonesian, English, Arabic).
QString tr3(const char *id, const char *en, const char *ar);

} // namespace scene::kit
