/*
 * Tests the software-rasteriser name match, the path choice on fake machines, the environment
 * switches set for the software path, and the real EGL probe. Machine fakes GraphicsFacts and
 * counts gl_renderer calls, so a test can tell whether GL was probed.
 */
#include "runtime/rendering_path.h"

#include <epoxy/egl.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <map>

namespace orvane::runtime {
namespace {

// The match is a case-insensitive substring search. "Software Rasterizer" matches "software",
// while the AMD string's "LLVM" matches nothing because only "llvmpipe" is sought.
TEST(SoftwareRenderer, NamesOfSoftwareRasterisersAndOfGpus) {
  const std::map<std::string, bool> cases = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa DRI swrast", true},
      {"Google SwiftShader", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
  };
  for (const auto& [renderer, software] : cases) EXPECT_EQ(is_software_renderer(renderer), software) << renderer;
}

// facts() captures this, so the Machine must outlive the returned facts. The env lambda hands out
// c_str pointers into the map, which stay valid while the map is unchanged.
struct Machine {
  std::map<std::string, std::string> env;
  bool gpu_device;
  std::optional<std::string> renderer;
  int probes = 0;

  GraphicsFacts facts() {
    return {[this](const char* name) { return env.count(name) ? env.at(name).c_str() : nullptr; },
            [this] { return gpu_device; },
            [this] {
              ++probes;
              return renderer;
            }};
  }
};

TEST(ChooseRenderingPath, FromTheMachinesGraphics) {
  struct Case {
    const char* what;
    Machine machine;
    RenderingPath expected;
  };
  // The two switch cases have no GPU and no renderer yet still expect webkit_default, which shows
  // the user's switches are checked before any device or GL test.
  Case cases[] = {
      {"no GPU device", {{}, false, std::nullopt}, RenderingPath::software},
      {"a GPU device but GL fails", {{}, true, std::nullopt}, RenderingPath::software},
      {"a GPU device driven by llvmpipe", {{}, true, "llvmpipe (LLVM 15.0.6, 256 bits)"}, RenderingPath::software},
      {"hardware GL", {{}, true, "Mesa Intel(R) UHD Graphics 620"}, RenderingPath::webkit_default},
      {"user turned compositing off",
       {{{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}}, false, std::nullopt},
       RenderingPath::webkit_default},
      {"user forced compositing",
       {{{"WEBKIT_FORCE_COMPOSITING_MODE", "1"}}, false, std::nullopt},
       RenderingPath::webkit_default},
  };
  for (auto& c : cases) EXPECT_EQ(choose_rendering_path(c.machine.facts()), c.expected) << c.what;
}

TEST(ChooseRenderingPath, LoadsNoGlWithoutAGpuDevice) {
  // The renderer would choose software anyway; zero probes shows that a missing GPU device returns
  // before gl_renderer is called.
  Machine machine{{}, false, "llvmpipe"};
  choose_rendering_path(machine.facts());
  EXPECT_EQ(machine.probes, 0);
}

// The software path turns compositing off through WebKit's own switch, which
// the web processes inherit, and keeps GDK from opening GL at start through
// GTK's; WebKit's defaults leave the environment alone.
TEST(ApplyRenderingPathToProcess, SetsTheSwitchesOnlyOnTheSoftwarePath) {
  const char* names[] = {"WEBKIT_DISABLE_COMPOSITING_MODE", "GDK_GL"};
  // Unsetting first matters because apply_rendering_path_to_process never overwrites a value.
  // Cleaning up afterwards keeps other tests' environment untouched.
  for (const char* name : names) g_unsetenv(name);
  apply_rendering_path_to_process(RenderingPath::webkit_default);
  for (const char* name : names) EXPECT_EQ(g_getenv(name), nullptr) << name;
  apply_rendering_path_to_process(RenderingPath::software);
  EXPECT_STREQ(g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), "1");
  EXPECT_STREQ(g_getenv("GDK_GL"), "disable");
  for (const char* name : names) g_unsetenv(name);
}

TEST(ApplyRenderingPathToProcess, KeepsWhatTheUserSetForGtksGlSwitch) {
  // Set with overwrite to stand for the user's own choice. WEBKIT_DISABLE_COMPOSITING_MODE is
  // unset too, since the call sets it.
  g_setenv("GDK_GL", "always", TRUE);
  apply_rendering_path_to_process(RenderingPath::software);
  EXPECT_STREQ(g_getenv("GDK_GL"), "always");
  g_unsetenv("GDK_GL");
  g_unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
}

// The probe comes back with a renderer name or nothing, and leaves no GL
// context current behind it.
TEST(MachineGraphics, ProbeAnswersARendererOrNothingAndCleansUp) {
  // Runs the real probe, so it passes with or without GL on the machine. It checks only that a
  // name is non-empty and that no context stays current.
  const auto renderer = machine_graphics().gl_renderer();
  if (renderer) {
    EXPECT_FALSE(renderer->empty());
  }
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

}  // namespace
}  // namespace orvane::runtime
