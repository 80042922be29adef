/*
 * Builds the SVG text of one race from its report and keeps no state. The riders' samples are gone
 * over first to find the furthest z at each moment and the widest gap to it, which together with
 * the race's length set the scales. The markup is then appended to one string from back to front,
 * since SVG paints later elements over earlier ones.
 */
#include "app/simulate/RaceChart.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr double kWidth = 800.0, kHeight = 400.0, kMargin = 50.0;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Goes through the text once, so the ampersand that a replacement brings in is not escaped again.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string RaceChart::Svg(const RaceReport& report) {
  std::size_t samples = 0;
  for (const auto& rider : report.riders) samples = std::max(samples, rider.z.size());
  std::vector<float> leader(samples, 0.0f);
  for (std::size_t s = 0; s < samples; ++s) {
    bool any = false;
    for (const auto& rider : report.riders)
      if (s < rider.z.size()) {
        // The first rider with this sample sets the value outright: z of -3 and -5 give -3, where
        // a maximum with the initial 0 would give 0.
        leader[s] = any ? std::max(leader[s], rider.z[s]) : rider.z[s];
        any = true;
      }
  }
  // Starting at 1 keeps y from dividing by zero when nobody is behind.
  float worst = 1.0f;
  for (const auto& rider : report.riders)
    for (std::size_t s = 0; s < rider.z.size(); ++s) worst = std::max(worst, leader[s] - rider.z[s]);
  // N samples span N - 1 intervals: 11 samples at 0.5 s make 5 s, and sample 5 lands at x = 50 +
  // 700 * 2.5 / 5 = 400. The inner check keeps samples - 1 from wrapping round at 0.
  const double seconds = std::max(1.0, static_cast<double>(samples > 0 ? samples - 1 : 0) * report.sampleSeconds);
  auto x = [&](std::size_t s) { return kMargin + (kWidth - 2 * kMargin) * (s * report.sampleSeconds) / seconds; };
  // SVG's y grows downward, so the leader runs along the top at 50 and the widest gap reaches 350.
  auto y = [&](float behind) { return kMargin + (kHeight - 2 * kMargin) * behind / worst; };

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(kWidth) + "\" height=\"" +
                    Number(kHeight) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + Number(kMargin) + "\" y=\"20\">Race " + std::to_string(report.index) + " (" +
         Escaped(report.difficulty) + "): metres behind the leader over " + Number(seconds) + " s; " +
         Escaped(report.outcome) + ", " + Escaped(report.reason) + "</text>\n";
  svg += "<line x1=\"" + Number(kMargin) + "\" y1=\"" + Number(kMargin) + "\" x2=\"" + Number(kWidth - kMargin) +
         "\" y2=\"" + Number(kMargin) + "\" stroke=\"#999999\"/>\n";
  svg += "<text x=\"5\" y=\"" + Number(kMargin + 4) + "\">0 m</text>\n";
  svg += "<text x=\"5\" y=\"" + Number(kHeight - kMargin + 4) + "\">" + Number(worst) + " m</text>\n";
  for (const auto& rider : report.riders) {
    if (rider.z.empty()) continue;
    svg += "<polyline fill=\"none\" stroke=\"" + (rider.colour.empty() ? std::string("#000000") : rider.colour) +
           "\" stroke-width=\"" + (rider.player ? "3" : "1.5") + "\" points=\"";
    for (std::size_t s = 0; s < rider.z.size(); ++s)
      svg += (s ? " " : "") + Number(x(s)) + "," + Number(y(leader[s] - rider.z[s]));
    svg += "\"><title>" + Escaped(rider.name) + "</title></polyline>\n";
  }
  svg += "</svg>\n";
  return svg;
}
