/* Loaded into the game (LD_PRELOAD) by the controller's window tests: a
 * thread that, once the game has started SDL's controllers, plugs in SDL's
 * virtual controller and moves it as the test writes lines into the FIFO
 * named by POPRANGE_VIRTUAL_PAD:
 *   attach | detach | axis N VALUE | button N 0|1
 * Axes and buttons are numbered as SDL's controller names them. */
#include <SDL.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static SDL_Joystick* pad = NULL;
static int padIndex = -1;

static void Attach(void) {
  SDL_VirtualJoystickDesc desc;
  memset(&desc, 0, sizeof desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.name = "poprange test pad";
  padIndex = SDL_JoystickAttachVirtualEx(&desc);
  if (padIndex < 0) {
    fprintf(stderr, "virtual pad: %s\n", SDL_GetError());
    return;
  }
  pad = SDL_JoystickOpen(padIndex);
  /* A trigger's whole travel is the axis's: at rest it is at the bottom. */
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
}

static void Detach(void) {
  if (pad == NULL) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
  SDL_JoystickClose(pad);
  pad = NULL;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
}

static void* Follow(void* fifo) {
  while (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) usleep(10000);
  FILE* in = fopen((const char*)fifo, "r");
  if (in == NULL) return NULL;
  char line[128];
  while (fgets(line, sizeof line, in) != NULL) {
    int n = 0, v = 0;
    if (strncmp(line, "attach", 6) == 0) {
      Attach();
    } else if (strncmp(line, "detach", 6) == 0) {
      Detach();
    } else if (pad != NULL && sscanf(line, "axis %d %d", &n, &v) == 2) {
      SDL_JoystickSetVirtualAxis(pad, n, (Sint16)v);
    } else if (pad != NULL && sscanf(line, "button %d %d", &n, &v) == 2) {
      SDL_JoystickSetVirtualButton(pad, n, (Uint8)v);
    }
  }
  fclose(in);
  return NULL;
}

__attribute__((constructor)) static void StartFollowing(void) {
  const char* fifo = getenv("POPRANGE_VIRTUAL_PAD");
  if (fifo == NULL || *fifo == '\0') return;
  pthread_t thread;
  if (pthread_create(&thread, NULL, Follow, (void*)fifo) == 0) pthread_detach(thread);
}
