// Draws the learning module's artwork, assets/images/vavezedaze-sculpture-v2.png:
// a stone arch of four voussoirs (Islam, Iman, Ihsan and, set apart in a
// darker stone, the signs of the Hour) on a plinth, with a small sphere under
// it, lit softly on a dark ground. Square, 1536 px, grey, ray-marched with 4x
// supersampling and dithered so its dark gradients do not band.
//
// Regenerate (from the repository root, after a build):
//   cmake --build build --target zq_draw_sculpture
//   build/zq_draw_sculpture assets/images/vavezedaze-sculpture-v2.png
#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

struct V3 {
    double x = 0, y = 0, z = 0;
    V3 operator+(V3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 operator-(V3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator*(double s) const { return {x * s, y * s, z * s}; }
};
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double len(V3 a) { return std::sqrt(dot(a, a)); }
V3 norm(V3 a) { return a * (1.0 / len(a)); }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

constexpr double kPi = 3.14159265358979323846;
constexpr double kArchY = 0.22;       // centre of the arch (top of the plinth)
constexpr double kOuter = 1.16, kInner = 0.72, kHalfDepth = 0.23, kJoint = 0.022, kRound = 0.028;

enum Material { Ground = 0, Stone = 1, DarkStone = 2, Plinth = 3, Sphere = 4 };

struct Hit {
    double d;
    int material;
};

double roundedBox(V3 p, V3 half, double r)
{
    const V3 q{std::abs(p.x) - half.x + r, std::abs(p.y) - half.y + r, std::abs(p.z) - half.z + r};
    const V3 outside{std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0)};
    return len(outside) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0) - r;
}

// Voussoir k (0 on the left) of the upper half ring.
double voussoir(V3 p, int k)
{
    const double qx = p.x, qy = p.y - kArchY;
    const double ring = std::abs(std::hypot(qx, qy) - (kOuter + kInner) / 2) - (kOuter - kInner) / 2;
    const double centre = kPi - (k + 0.5) * kPi / 4;
    const double half = kPi / 8;
    // The point turned so the segment's middle lies along +x.
    const double c = std::cos(-centre), s = std::sin(-centre);
    const double rx = qx * c - qy * s, ry = qx * s + qy * c;
    const double upper = rx * -std::sin(half) + ry * std::cos(half);
    const double lower = rx * -std::sin(half) - ry * std::cos(half);
    const double shape = std::max(ring, std::max(upper, lower) + kJoint);
    const double wx = shape + kRound, wz = std::abs(p.z) - kHalfDepth + kRound;
    return std::hypot(std::max(wx, 0.0), std::max(wz, 0.0)) + std::min(std::max(wx, wz), 0.0) - kRound;
}

Hit scene(V3 p)
{
    Hit best{p.y, Ground};
    const auto take = [&best](double d, int m) {
        if (d < best.d)
            best = {d, m};
    };
    take(roundedBox(p - V3{0, 0.11, 0}, {1.38, 0.11, 0.42}, 0.025), Plinth);
    for (int k = 0; k < 4; ++k)
        take(voussoir(p, k), k == 3 ? DarkStone : Stone);
    take(len(p - V3{0, kArchY + 0.13, 0.02}) - 0.13, Sphere);
    return best;
}

V3 normalAt(V3 p)
{
    const double e = 0.0008;
    return norm({scene(p + V3{e, 0, 0}).d - scene(p - V3{e, 0, 0}).d, scene(p + V3{0, e, 0}).d - scene(p - V3{0, e, 0}).d,
                 scene(p + V3{0, 0, e}).d - scene(p - V3{0, 0, e}).d});
}

// Smooth value noise for the grain of the stone.
double hash3(int x, int y, int z)
{
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + unsigned(z) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double(h ^ (h >> 16)) / 4294967295.0;
}

double grain(V3 p)
{
    const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const int ix = int(fx), iy = int(fy), iz = int(fz);
    const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = smooth(p.x - fx), ty = smooth(p.y - fy), tz = smooth(p.z - fz);
    double v = 0;
    for (int dz = 0; dz < 2; ++dz)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                v += hash3(ix + dx, iy + dy, iz + dz) * (dx ? tx : 1 - tx) * (dy ? ty : 1 - ty) * (dz ? tz : 1 - tz);
    return v;
}

double softShadow(V3 from, V3 dir, double k)
{
    double light = 1, t = 0.01;
    for (int i = 0; i < 64 && t < 6; ++i) {
        const double h = scene(from + dir * t).d;
        if (h < 1e-4)
            return 0;
        light = std::min(light, k * h / t);
        t += std::clamp(h, 0.01, 0.2);
    }
    return std::clamp(light, 0.0, 1.0);
}

double occlusion(V3 p, V3 n)
{
    double occ = 0, weight = 1;
    for (int i = 1; i <= 5; ++i) {
        const double h = 0.03 * i;
        occ += (h - scene(p + n * h).d) * weight;
        weight *= 0.7;
    }
    return std::clamp(1 - 2.2 * occ, 0.0, 1.0);
}

// The dark ground, with a faint pool of light behind the arch.
double backdrop(V3 dir, V3 forward)
{
    const double off = std::acos(std::clamp(dot(dir, forward), -1.0, 1.0));
    const double lift = std::clamp(dir.y - forward.y + 0.05, -1.0, 1.0);
    return 0.0045 + 0.010 * std::exp(-off * off * 60) * (lift > -0.05 ? 1 : 0.6);
}

double shade(V3 origin, V3 dir, V3 forward)
{
    double t = 0;
    Hit hit{1, Ground};
    bool found = false;
    for (int i = 0; i < 160 && t < 16; ++i) {
        hit = scene(origin + dir * t);
        if (hit.d < 2e-4 * (1 + t)) {
            found = true;
            break;
        }
        t += hit.d * 0.9;
    }
    const double ground = backdrop(dir, forward);
    if (!found)
        return ground;
    const V3 p = origin + dir * t;
    const V3 n = normalAt(p);
    const V3 key = norm({-0.85, 0.75, 0.45});
    const V3 fill = norm({0.9, 0.25, 0.55});
    const V3 rim = norm({0.35, 0.6, -0.85});
    double albedo = 0.55, shine = 0.08, power = 24;
    switch (hit.material) {
    case Ground: albedo = 0.03; shine = 0.0; break;
    case Plinth: albedo = 0.16; shine = 0.04; break;
    case DarkStone: albedo = 0.06; shine = 0.6; power = 40; break;
    case Sphere: albedo = 0.35; shine = 1.4; power = 120; break;
    default: break;
    }
    if (hit.material == Stone || hit.material == DarkStone || hit.material == Plinth)
        albedo *= 0.9 + 0.1 * grain(p * 18) + 0.06 * grain(p * 55) - 0.03;
    const double ao = occlusion(p, n);
    const double shadow = softShadow(p + n * 0.002, key, 9);
    const double keyLight = 2.4 * std::max(dot(n, key), 0.0) * shadow;
    const double fillLight = 0.22 * std::max(dot(n, fill), 0.0);
    const double rimLight = 0.9 * std::pow(std::max(dot(n, rim), 0.0), 3);
    const V3 half = norm(key - dir);
    const double specular = 2.4 * std::pow(std::max(dot(n, half), 0.0), power) * shine * shadow;
    double c = albedo * (keyLight + fillLight + rimLight + 0.12 * ao) + specular;
    if (hit.material == Ground) {
        // The floor is lit only near the plinth and fades into the ground.
        const double pool = std::exp(-0.9 * std::max(0.0, std::hypot(p.x * 0.6, p.z) - 0.6));
        c = ground + (c - ground) * pool;
    }
    const double haze = 1 - std::exp(-0.004 * t * t);
    return c * (1 - haze) + ground * haze;
}

double toneMap(double linear)
{
    const double mapped = linear / (1 + linear);
    return std::pow(std::clamp(mapped * 1.15, 0.0, 1.0), 1 / 2.2);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zq_draw_sculpture OUT.png [SIZE]\n");
        return 2;
    }
    const int size = argc > 2 ? std::atoi(argv[2]) : 1536;
    const V3 eye{-0.95, 1.55, 6.8};
    const V3 target{0.0, 0.58, 0.0};
    const V3 forward = norm(target - eye);
    const V3 right = norm(cross(forward, {0, 1, 0}));
    const V3 up = cross(right, forward);
    const double focal = 1 / std::tan(32.0 * kPi / 360);
    const std::array<std::pair<double, double>, 4> samples{{{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}};

    std::vector<double> pixels(size_t(size) * size_t(size));
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < threads; ++w) {
        workers.emplace_back([&, w] {
            for (int y = int(w); y < size; y += int(threads)) {
                for (int x = 0; x < size; ++x) {
                    double sum = 0;
                    for (const auto &[sx, sy] : samples) {
                        const double u = ((x + sx) / size) * 2 - 1;
                        const double v = 1 - ((y + sy) / size) * 2;
                        const V3 dir = norm(forward * focal + right * u + up * v);
                        sum += toneMap(shade(eye, dir, forward));
                    }
                    pixels[size_t(y) * size_t(size) + size_t(x)] = sum / samples.size();
                }
            }
        });
    }
    for (std::thread &t : workers)
        t.join();

    QImage image(size, size, QImage::Format_Grayscale8);
    std::mt19937 noise(20240611);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    for (int y = 0; y < size; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < size; ++x) {
            const double v = pixels[size_t(y) * size_t(size) + size_t(x)] * 255 + jitter(noise) + jitter(noise);
            line[x] = uchar(std::clamp(int(std::lround(v)), 0, 255));
        }
    }
    if (!image.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
