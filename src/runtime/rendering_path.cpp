#include "runtime/rendering_path.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "runtime/rendering_path_webkit.h"

namespace orvane::runtime {

namespace {

// WebKit's own switches for its compositing mode: when either is set, the
// user has chosen and WebKit's settings stay as they are.
constexpr const char* kDisableCompositing = "WEBKIT_DISABLE_COMPOSITING_MODE";
constexpr const char* kWebKitCompositingSwitches[] = {kDisableCompositing, "WEBKIT_FORCE_COMPOSITING_MODE"};
// GTK's own GL switch. Without it GDK opens GL at start to pick its visuals,
// which on a software rasteriser means loading the whole driver before the
// first web process can start.
constexpr const char* kGdkGl = "GDK_GL";

bool has_gpu_device() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return std::filesystem::exists("/dev/nvidiactl", error);
}

// The renderer of an OpenGL ES context on EGL's default display, made and
// dropped again; nothing when there is no working GL.
std::optional<std::string> egl_renderer() {
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return std::nullopt;
  std::optional<std::string> renderer;
  const EGLint config_wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
  const EGLint context_wanted[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  const EGLint surface_size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  if (eglBindAPI(EGL_OPENGL_ES_API) && eglChooseConfig(display, config_wanted, &config, 1, &configs) && configs == 1) {
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_wanted);
    EGLSurface surface = eglCreatePbufferSurface(display, config, surface_size);
    if (context != EGL_NO_CONTEXT && surface != EGL_NO_SURFACE && eglMakeCurrent(display, surface, surface, context)) {
      if (const GLubyte* name = glGetString(GL_RENDERER)) renderer = reinterpret_cast<const char*>(name);
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
  }
  eglTerminate(display);
  eglReleaseThread();
  return renderer;
}

}  // namespace

bool is_software_renderer(const std::string& renderer) {
  std::string lower = renderer;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader"}) {
    if (lower.find(name) != std::string::npos) return true;
  }
  return false;
}

GraphicsFacts machine_graphics() { return {std::getenv, has_gpu_device, egl_renderer}; }

RenderingPath choose_rendering_path(const GraphicsFacts& facts) {
  for (const char* name : kWebKitCompositingSwitches) {
    if (facts.env(name)) return RenderingPath::webkit_default;
  }
  // Without a GPU device there is nothing but a software rasteriser: no need
  // to load GL to find that out.
  if (!facts.has_gpu_device()) return RenderingPath::software;
  const auto renderer = facts.gl_renderer();
  return renderer && !is_software_renderer(*renderer) ? RenderingPath::webkit_default : RenderingPath::software;
}

void apply_rendering_path_to_process(RenderingPath path) {
  if (path != RenderingPath::software) return;
  g_setenv(kDisableCompositing, "1", FALSE);
  g_setenv(kGdkGl, "disable", FALSE);
}

void apply_rendering_path(RenderingPath path, WebKitSettings* settings) {
  if (path == RenderingPath::software) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
}

}  // namespace orvane::runtime
