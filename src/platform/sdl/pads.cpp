/*
 * Turns SDL's controller events into port events on the sink, and keeps open the controllers they
 * come from. Start brings up the controller subsystem and loads extra mappings, since SDL treats a
 * joystick as a controller only if it has a mapping for it. Handle then opens and closes devices
 * as they come and go, and translates axes and buttons through two tables. The events carry no
 * controller number, so several pads act as one.
 */
#include "platform/sdl/pads.hpp"

#include <string>
#include <utility>

#include "files/path_text.hpp"

namespace poprange::sdl {
namespace {

void AddMappings(const std::filesystem::path& file) {
  std::error_code ec;
  // With an error code passed in, a path that cannot be examined counts as no file instead of
  // throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return;
  // A file SDL cannot read adds nothing; the controllers it knows still work.
  SDL_GameControllerAddMappingsFromFile(PathText(file).c_str());
}

// SDL's names for the controller's buttons and axes, in the pad's.
constexpr std::pair<int, PadButton> kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, PadButton::A},
    {SDL_CONTROLLER_BUTTON_B, PadButton::B},
    {SDL_CONTROLLER_BUTTON_X, PadButton::X},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::Right},
};
constexpr std::pair<int, PadAxis> kAxes[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, PadAxis::LeftX},
    {SDL_CONTROLLER_AXIS_LEFTY, PadAxis::LeftY},
    {SDL_CONTROLLER_AXIS_RIGHTX, PadAxis::RightX},
    {SDL_CONTROLLER_AXIS_RIGHTY, PadAxis::RightY},
    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, PadAxis::LeftTrigger},
    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, PadAxis::RightTrigger},
};

// Leaves value untouched on a miss, so callers must test the result: a shoulder button is not in
// kButtons, and nothing is sent for it.
template <typename Table, typename Value>
bool Find(const Table& table, int sdl, Value& value) {
  for (const auto& [code, v] : table) {
    if (code != sdl) continue;
    value = v;
    return true;
  }
  return false;
}

}  // namespace

// Controllers are closed before their subsystem goes down, which is left alone if Start could not
// bring it up.
Pads::~Pads() {
  for (SDL_GameController*& p : pads_)
    if (p != nullptr) SDL_GameControllerClose(p);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Pads::Start(const std::filesystem::path& userFolder) {
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!started_) return;
  if (char* base = SDL_GetBasePath()) {
    AddMappings(Utf8Path(base) / "gamecontrollerdb.txt");
    SDL_free(base);
  }
  // Loaded second, so a mapping here replaces one for the same controller from the program's
  // folder.
  if (!userFolder.empty()) AddMappings(userFolder / "gamecontrollerdb.txt");
  // The controllers already there come as SDL_CONTROLLERDEVICEADDED, like any plugged in later.
}

bool Pads::Handle(const SDL_Event& event, EventSink& sink) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // Here which is a device index; in the removal event it is an instance id, hence the
      // comparison through the joystick below.
      SDL_GameController* opened = SDL_GameControllerOpen(event.cdevice.which);
      if (opened == nullptr) return true;
      for (SDL_GameController*& p : pads_) {
        if (p == opened) return true;  // SDL hands out one controller per joystick
        if (p == nullptr) {
          p = opened;
          return true;
        }
      }
      // All eight slots hold other controllers: this one is closed again and goes unused.
      SDL_GameControllerClose(opened);
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      for (SDL_GameController*& p : pads_) {
        if (p != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == event.cdevice.which) {
          SDL_GameControllerClose(p);
          p = nullptr;
        }
      }
      sink.Take(PortEvent{.kind = PortEvent::Kind::PadGone});
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      PadAxis axis{};
      // The axis travels in the button field and its value goes on raw, with no dead zone: sticks
      // span -32768 to 32767, triggers 0 to 32767.
      if (Find(kAxes, event.caxis.axis, axis))
        sink.Take(PortEvent{.kind = PortEvent::Kind::PadAxis,
                            .button = static_cast<uint8_t>(axis),
                            .value = static_cast<int>(event.caxis.value)});
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      PadButton button{};
      if (Find(kButtons, event.cbutton.button, button))
        sink.Take(PortEvent{.kind = PortEvent::Kind::PadButton,
                            .button = static_cast<uint8_t>(button),
                            .value = event.type == SDL_CONTROLLERBUTTONDOWN ? 1 : 0});
      return true;
    }
    default:
      return false;
  }
}

}  // namespace poprange::sdl
