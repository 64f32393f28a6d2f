#pragma once

#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <vector>

// One frame of the arch echo scene as plain shapes and opacities (white is
// the only colour): six nested arches drawing themselves from the feet up,
// a halo, a floor glow with its horizon line, travelling lights and motes.
namespace ArchEchoScene {

constexpr double kIntroMs = 3000;
constexpr double kClockSeconds = 3600;
// The frozen frame shown with reduce motion or under the test runner.
constexpr double kStaticT = 2.6;
constexpr double kStaticIntroMs = 3000;

struct Stroke {
    QPainterPath path;
    double alpha = 0;
};

struct Echo {
    int index = 0;
    QRectF rect;
    double progress = 0; // p_i
    double breath = 0;   // beta_i
    double scale = 0;    // u_i
    QPainterPath closed, open;
    double fill = 0;                       // f_i
    double fillBottomAlpha = 0;            // alpha at the bottom of the fill gradient
    double outlineTopAlpha = 0, outlineBottomAlpha = 0;
    double strokeWidth = 1.1;
    std::vector<QPainterPath> pieces; // the drawn parts of the outline
    std::vector<QPointF> heads;
    double headAlpha = 0, headGlowAlpha = 0;
    bool ping = false;
    QPointF apex;
    double pingRadius = 0, pingAlpha = 0;
};

struct Light {
    int echo = 0;
    double position = 0; // m, fraction of the open arch's length
    double brightness = 0;
    std::vector<Stroke> trail;
    QPointF head;
    double headAlpha = 0;
};

struct Mote {
    QPointF centre;
    double radius = 0;
    double alpha = 0;
};

struct Frame {
    bool empty = true;
    double baseline = 0, archHeight = 0, archWidth = 0, cx = 0;
    double breath = 0;
    QPointF haloCentre;
    double haloRadius = 0, haloAlpha = 0;
    QRectF floorOval;
    double floorAlpha = 0;
    QLineF horizon;
    double horizonAlpha = 0;
    std::vector<Echo> echoes;
    std::vector<Light> lights;
    std::vector<Mote> motes;
};

double ease(double x);
double wave(double x);
double hash(double n);

// t in seconds, introMs in 0..3000.
Frame frame(QSizeF size, double t, double introMs, bool compact);

} // namespace ArchEchoScene
