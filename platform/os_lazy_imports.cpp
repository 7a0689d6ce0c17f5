// The desktop libraries the platform calls (SDL2, SDL2_image, libpng, libOpenGL, OpenAL Soft,
// libsndfile, and Xlib's error handler), loaded on the first call into each rather than by the
// dynamic loader at start-up.
// Together they bring in some sixty more libraries (X11, Wayland, PulseAudio, the codecs), whose
// loading and relocation cost a headless tool mode, which calls none of them, most of its run.
//
// Every function of these libraries that the program, its tools and its tests call has a
// trampoline here under the library's own name, so callers include the library's headers and
// call it as usual. A trampoline jumps through its slot; an empty slot goes to the binder, which
// keeps the argument registers, loads the library (os_library.h), looks the function up, fills
// the slot and jumps to it, so the first call costs one lookup and every later one an indirect
// jump. A library or function that cannot be found ends the process with a message on the
// standard error, as the dynamic loader would have ended it at start-up. Calling a function of
// these libraries that is missing below fails to link: add it to its library's list.
#include <cstdio>
#include <cstdlib>

#include "platform/internal/os_library.h"

#if !defined(__x86_64__) || !defined(__linux__)
#error "the trampolines and the binder below are written for x86-64 Linux (System V calls)"
#endif

// clang-format off
// SDL2: the window, events, input devices, the clipboard, the cursor and the GL context.
#define BRINDLEMARK_LAZY_SDL2(F) \
    F(SDL_CaptureMouse) F(SDL_ConvertSurfaceFormat) F(SDL_CreateCursor) \
    F(SDL_CreateRGBSurfaceWithFormat) F(SDL_CreateRGBSurfaceWithFormatFrom) \
    F(SDL_CreateSystemCursor) F(SDL_CreateWindow) F(SDL_Delay) F(SDL_DestroyWindow) \
    F(SDL_FreeCursor) F(SDL_FreeSurface) F(SDL_GL_CreateContext) F(SDL_GL_DeleteContext) \
    F(SDL_GL_GetCurrentContext) F(SDL_GL_GetProcAddress) F(SDL_GL_MakeCurrent) \
    F(SDL_GL_SetAttribute) F(SDL_GL_SwapWindow) F(SDL_GameControllerAddMappingsFromRW) \
    F(SDL_GameControllerClose) F(SDL_GameControllerGetAttached) F(SDL_GameControllerGetAxis) \
    F(SDL_GameControllerGetButton) F(SDL_GameControllerGetStringForAxis) \
    F(SDL_GameControllerGetStringForButton) F(SDL_GameControllerMapping) \
    F(SDL_GameControllerName) F(SDL_GameControllerOpen) F(SDL_GameControllerTypeForIndex) \
    F(SDL_GetBasePath) F(SDL_GetClipboardText) F(SDL_GetCurrentVideoDriver) \
    F(SDL_EventState) F(SDL_FlushEvent) F(SDL_GetDesktopDisplayMode) F(SDL_GetDisplayMode) \
    F(SDL_GetDisplayUsableBounds) \
    F(SDL_GetError) F(SDL_GetHint) F(SDL_GetKeyFromScancode) F(SDL_GetKeyName) \
    F(SDL_GetKeyboardFocus) F(SDL_GetKeyboardState) F(SDL_GetMouseState) \
    F(SDL_GetNumDisplayModes) F(SDL_GetScancodeName) F(SDL_GetSystemRAM) F(SDL_GetVersion) \
    F(SDL_GetWindowWMInfo) F(SDL_PumpEvents) \
    F(SDL_GetWindowDisplayIndex) F(SDL_GetWindowFlags) F(SDL_GetWindowID) \
    F(SDL_GetWindowMinimumSize) F(SDL_GetWindowSize) F(SDL_GetWindowSizeInPixels) \
    F(SDL_GetWindowTitle) F(SDL_Init) F(SDL_InitSubSystem) F(SDL_IsGameController) \
    F(SDL_IsTextInputActive) F(SDL_JoystickAttachVirtualEx) F(SDL_JoystickClose) \
    F(SDL_JoystickDetachVirtual) F(SDL_JoystickGetAxis) F(SDL_JoystickGetButton) \
    F(SDL_JoystickGetDeviceGUID) F(SDL_JoystickGetDeviceInstanceID) \
    F(SDL_JoystickGetGUIDString) F(SDL_JoystickGetHat) F(SDL_JoystickName) \
    F(SDL_JoystickNameForIndex) F(SDL_JoystickNumAxes) F(SDL_JoystickNumButtons) \
    F(SDL_JoystickNumHats) F(SDL_JoystickOpen) F(SDL_JoystickSetVirtualAxis) \
    F(SDL_JoystickSetVirtualButton) F(SDL_JoystickSetVirtualHat) F(SDL_JoystickUpdate) \
    F(SDL_LockSurface) F(SDL_MinimizeWindow) F(SDL_NumJoysticks) F(SDL_PollEvent) \
    F(SDL_PushEvent) F(SDL_Quit) F(SDL_QuitSubSystem) F(SDL_RWFromConstMem) F(SDL_RWFromFile) \
    F(SDL_LoadBMP_RW) F(SDL_RWclose) F(SDL_RWread) F(SDL_RWseek) F(SDL_RWtell) F(SDL_SaveBMP_RW) F(SDL_SetClipboardText) \
    F(SDL_SetCursor) F(SDL_SetHint) F(SDL_SetPaletteColors) F(SDL_SetRelativeMouseMode) \
    F(SDL_SetWindowFullscreen) F(SDL_SetWindowGrab) F(SDL_SetWindowIcon) \
    F(SDL_SetWindowMinimumSize) F(SDL_SetWindowPosition) F(SDL_SetWindowSize) \
    F(SDL_SetWindowTitle) F(SDL_ShowCursor) F(SDL_StartTextInput) F(SDL_StopTextInput) \
    F(SDL_UnlockSurface) F(SDL_WarpMouseInWindow) F(SDL_WasInit) F(SDL_free) F(SDL_memset) \
    F(SDL_strcasecmp) F(SDL_strdup)

// SDL2_image: picture files.
#define BRINDLEMARK_LAZY_SDL2_IMAGE(F) \
    F(IMG_Init) F(IMG_Load) F(IMG_LoadJPG_RW) F(IMG_LoadPNG_RW) F(IMG_LoadTyped_RW) \
    F(IMG_Load_RW) F(IMG_SaveJPG) F(IMG_SavePNG) F(IMG_isJPG) F(IMG_isPNG)

// libpng: PNG pictures written and compared.
#define BRINDLEMARK_LAZY_LIBPNG(F) \
    F(png_create_info_struct) F(png_create_read_struct) F(png_create_write_struct) \
    F(png_destroy_read_struct) F(png_destroy_write_struct) F(png_error) F(png_get_IHDR) \
    F(png_get_error_ptr) F(png_get_io_ptr) F(png_get_rowbytes) F(png_init_io) F(png_longjmp) \
    F(png_read_image) F(png_read_info) F(png_read_row) F(png_read_update_info) F(png_set_IHDR) \
    F(png_set_PLTE) F(png_set_interlace_handling) F(png_set_longjmp_fn) F(png_set_read_fn) \
    F(png_set_tRNS) F(png_write_end) F(png_write_image) F(png_write_info)

// libOpenGL: the renderer's OpenGL calls.
#define BRINDLEMARK_LAZY_OPENGL(F) \
    F(glActiveTexture) F(glAttachShader) F(glBindAttribLocation) F(glBindBuffer) \
    F(glBindFramebuffer) F(glBindTexture) F(glBindVertexArray) F(glBlendFunc) \
    F(glBlendFuncSeparate) F(glBufferData) F(glBufferSubData) F(glCheckFramebufferStatus) \
    F(glClear) F(glClearColor) F(glClearDepth) F(glCompileShader) F(glCreateProgram) \
    F(glCreateShader) F(glDeleteBuffers) F(glDeleteFramebuffers) F(glDeleteProgram) \
    F(glDeleteShader) F(glDeleteTextures) F(glDeleteVertexArrays) F(glDepthFunc) F(glDepthMask) \
    F(glDisable) F(glDisableVertexAttribArray) F(glDrawArrays) F(glDrawElements) F(glEnable) \
    F(glEnableVertexAttribArray) F(glFinish) F(glFlush) F(glFramebufferTexture2D) \
    F(glFrontFace) F(glGenBuffers) F(glGenFramebuffers) F(glGenTextures) F(glGenVertexArrays) \
    F(glGenerateMipmap) F(glGetError) F(glGetFloatv) F(glGetIntegerv) F(glGetProgramInfoLog) \
    F(glGetProgramiv) F(glGetShaderInfoLog) F(glGetShaderiv) F(glGetTexLevelParameteriv) \
    F(glGetUniformLocation) F(glGetUniformfv) F(glGetUniformiv) F(glIsEnabled) F(glIsTexture) \
    F(glLinkProgram) F(glPixelStorei) F(glPolygonOffset) F(glReadPixels) F(glScissor) \
    F(glShaderSource) F(glTexImage2D) F(glTexParameteri) F(glTexSubImage2D) F(glUniform1f) \
    F(glUniform1i) \
    F(glUniform4f) F(glUniform4fv) F(glUniformMatrix4fv) F(glUseProgram) F(glVertexAttrib4f) \
    F(glVertexAttribPointer) F(glViewport)

// OpenAL Soft: the audio device and its voices.
#define BRINDLEMARK_LAZY_OPENAL(F) \
    F(alBufferData) F(alDeleteBuffers) F(alDeleteSources) F(alGenBuffers) F(alGenSources) \
    F(alGetBufferi) F(alGetError) F(alGetSourcef) F(alGetSourcei) F(alSource3f) \
    F(alSourcePause) F(alSourcePlay) F(alSourceQueueBuffers) F(alSourceRewind) F(alSourceStop) \
    F(alSourceUnqueueBuffers) F(alSourcef) F(alSourcei) F(alcCloseDevice) F(alcCreateContext) \
    F(alcDestroyContext) F(alcDevicePauseSOFT) F(alcDeviceResumeSOFT) F(alcGetIntegerv) \
    F(alcGetProcAddress) F(alcIsExtensionPresent) F(alcLoopbackOpenDeviceSOFT) \
    F(alcMakeContextCurrent) F(alcOpenDevice) F(alcRenderSamplesSOFT)

// libsndfile: sound files.
#define BRINDLEMARK_LAZY_SNDFILE(F) \
    F(sf_close) F(sf_command) F(sf_error) F(sf_format_check) F(sf_open) F(sf_open_virtual) \
    F(sf_readf_float) F(sf_seek) F(sf_strerror) F(sf_writef_float) F(sf_writef_short)

// Xlib: the handler of X errors that notices a window destroyed from outside, and the window's
// size as the X server holds it (Xlib itself is already loaded by SDL's video when it is first
// called).
#define BRINDLEMARK_LAZY_X11(F) F(XGetGeometry) F(XSetErrorHandler)

// clang-format on

namespace OS_Core::Private
{

// One imported function: its slot (the address once bound; the trampolines read it first), its
// name and its library.
struct LazyImport
{
    void* target;
    char const* name;
    LazyLibrary* library;
};

}  // namespace OS_Core::Private

namespace
{

constinit OS_Core::Private::LazyLibrary gLazySDL2("libSDL2-2.0.so.0");
constinit OS_Core::Private::LazyLibrary gLazySDL2Image("libSDL2_image-2.0.so.0");
constinit OS_Core::Private::LazyLibrary gLazyPng("libpng16.so.16");
constinit OS_Core::Private::LazyLibrary gLazyOpenGL("libOpenGL.so.0");
constinit OS_Core::Private::LazyLibrary gLazyOpenAL("libopenal.so.1");
constinit OS_Core::Private::LazyLibrary gLazySndfile("libsndfile.so.1");
constinit OS_Core::Private::LazyLibrary gLazyX11("libX11.so.6");

}  // namespace

bool OS_Core::Private::SDLLoaded()
{
    return gLazySDL2.Loaded();
}

// The binder's C++ half: finds the function, fills its slot and answers its address.
extern "C" [[gnu::visibility("hidden"), gnu::used]] void* brindlemark_lazy_resolve(
    OS_Core::Private::LazyImport* import)
{
    void* target = import->library->Symbol(import->name);
    if (!target)
    {
        std::fprintf(stderr, "The library %s or its function %s could not be loaded\n",
                     import->library->Name(), import->name);
        std::fflush(stderr);
        std::_Exit(127);
    }
    __atomic_store_n(&import->target, target, __ATOMIC_RELEASE);
    return target;
}

// The binder: keeps the registers that carry a call's arguments (and %al, the vector count of a
// variadic call) across the lookup, then jumps to the function with the caller's frame as it was.
// %r11 holds the import on entry.
asm(R"(
    .text
    .p2align 4
    .type brindlemark_lazy_bind, @function
brindlemark_lazy_bind:
    pushq %rbp
    movq %rsp, %rbp
    subq $208, %rsp
    andq $-16, %rsp
    movq %rdi, 0(%rsp)
    movq %rsi, 8(%rsp)
    movq %rdx, 16(%rsp)
    movq %rcx, 24(%rsp)
    movq %r8, 32(%rsp)
    movq %r9, 40(%rsp)
    movq %rax, 48(%rsp)
    movq %r10, 56(%rsp)
    movdqa %xmm0, 64(%rsp)
    movdqa %xmm1, 80(%rsp)
    movdqa %xmm2, 96(%rsp)
    movdqa %xmm3, 112(%rsp)
    movdqa %xmm4, 128(%rsp)
    movdqa %xmm5, 144(%rsp)
    movdqa %xmm6, 160(%rsp)
    movdqa %xmm7, 176(%rsp)
    movq %r11, %rdi
    call brindlemark_lazy_resolve
    movq %rax, %r11
    movq 0(%rsp), %rdi
    movq 8(%rsp), %rsi
    movq 16(%rsp), %rdx
    movq 24(%rsp), %rcx
    movq 32(%rsp), %r8
    movq 40(%rsp), %r9
    movq 48(%rsp), %rax
    movq 56(%rsp), %r10
    movdqa 64(%rsp), %xmm0
    movdqa 80(%rsp), %xmm1
    movdqa 96(%rsp), %xmm2
    movdqa 112(%rsp), %xmm3
    movdqa 128(%rsp), %xmm4
    movdqa 144(%rsp), %xmm5
    movdqa 160(%rsp), %xmm6
    movdqa 176(%rsp), %xmm7
    movq %rbp, %rsp
    popq %rbp
    jmpq *%r11
    .size brindlemark_lazy_bind, .-brindlemark_lazy_bind
)");

// A function's import record and trampoline. The trampoline is hidden: it serves this program
// alone, and libraries that the program loads later (the menu page's) find the real functions.
// clang-format off
#define BRINDLEMARK_LAZY_IMPORT(library, name)                                                 \
    extern "C" {                                                                               \
    [[gnu::visibility("hidden"), gnu::used]] constinit OS_Core::Private::LazyImport            \
        brindlemark_lazy_##name{nullptr, #name, &library};                                     \
    }                                                                                          \
    asm(".text\n"                                                                              \
        ".p2align 4\n"                                                                         \
        ".globl " #name "\n"                                                                   \
        ".hidden " #name "\n"                                                                  \
        ".type " #name ", @function\n"                                                         \
        #name ":\n"                                                                            \
        "    movq brindlemark_lazy_" #name "(%rip), %r11\n"                                    \
        "    testq %r11, %r11\n"                                                               \
        "    jz 1f\n"                                                                          \
        "    jmpq *%r11\n"                                                                     \
        "1:  leaq brindlemark_lazy_" #name "(%rip), %r11\n"                                    \
        "    jmp brindlemark_lazy_bind\n"                                                      \
        ".size " #name ", .-" #name "\n");
// clang-format on

#define BRINDLEMARK_LAZY_IN_SDL2(name) BRINDLEMARK_LAZY_IMPORT(gLazySDL2, name)
#define BRINDLEMARK_LAZY_IN_SDL2_IMAGE(name) BRINDLEMARK_LAZY_IMPORT(gLazySDL2Image, name)
#define BRINDLEMARK_LAZY_IN_LIBPNG(name) BRINDLEMARK_LAZY_IMPORT(gLazyPng, name)
#define BRINDLEMARK_LAZY_IN_OPENGL(name) BRINDLEMARK_LAZY_IMPORT(gLazyOpenGL, name)
#define BRINDLEMARK_LAZY_IN_OPENAL(name) BRINDLEMARK_LAZY_IMPORT(gLazyOpenAL, name)
#define BRINDLEMARK_LAZY_IN_SNDFILE(name) BRINDLEMARK_LAZY_IMPORT(gLazySndfile, name)
#define BRINDLEMARK_LAZY_IN_X11(name) BRINDLEMARK_LAZY_IMPORT(gLazyX11, name)

BRINDLEMARK_LAZY_SDL2(BRINDLEMARK_LAZY_IN_SDL2)
BRINDLEMARK_LAZY_SDL2_IMAGE(BRINDLEMARK_LAZY_IN_SDL2_IMAGE)
BRINDLEMARK_LAZY_LIBPNG(BRINDLEMARK_LAZY_IN_LIBPNG)
BRINDLEMARK_LAZY_OPENGL(BRINDLEMARK_LAZY_IN_OPENGL)
BRINDLEMARK_LAZY_OPENAL(BRINDLEMARK_LAZY_IN_OPENAL)
BRINDLEMARK_LAZY_SNDFILE(BRINDLEMARK_LAZY_IN_SNDFILE)
BRINDLEMARK_LAZY_X11(BRINDLEMARK_LAZY_IN_X11)
