#pragma once
// How the web views draw, chosen once at start from what the machine offers.
// Without hardware GL (no GPU device, or only a software rasteriser such as
// llvmpipe) WebKit's accelerated compositing runs on the CPU anyway and costs
// start-up time and memory, so the views draw without it. With hardware GL they
// keep WebKit's defaults. A user who sets one of WebKit's own compositing
// switches keeps that choice.
#include <functional>
#include <optional>
#include <string>

namespace orvane::runtime {

enum class RenderingPath {
  webkit_default,  // hardware GL, or the user chose through WebKit's switches
  software,        // no hardware GL: no accelerated compositing
};

// True when a GL_RENDERER string names a software rasteriser.
bool is_software_renderer(const std::string& renderer);

// The facts the choice rests on; injectable for tests.
struct GraphicsFacts {
  std::function<const char*(const char*)> env;              // getenv
  std::function<bool()> has_gpu_device;                     // a DRM render node or a GPU driver's device
  std::function<std::optional<std::string>()> gl_renderer;  // nothing: no GL at all
};
GraphicsFacts machine_graphics();

RenderingPath choose_rendering_path(const GraphicsFacts& facts);

// Applies the path to this process before GTK starts: on the software path
// WebKit's own switch turns accelerated compositing off here and in every web
// process started from here (they inherit the environment), and GTK's own
// switch keeps GDK from opening GL at start. A value the user set for either
// switch stays.
void apply_rendering_path_to_process(RenderingPath path);

}  // namespace orvane::runtime
