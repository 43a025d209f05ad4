#include "platform/sdl/pads.hpp"

#include <string>

#include "files/path_text.hpp"

namespace poprange::sdl {
namespace {

constexpr double kAxisRange = 32767.0;

void AddMappings(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return;
  // A file SDL cannot read adds nothing; the controllers it knows still work.
  SDL_GameControllerAddMappingsFromFile(PathText(file).c_str());
}

bool ButtonOf(uint8_t sdl, PadButton& button) {
  switch (sdl) {
    case SDL_CONTROLLER_BUTTON_A:
      button = PadButton::A;
      return true;
    case SDL_CONTROLLER_BUTTON_B:
      button = PadButton::B;
      return true;
    case SDL_CONTROLLER_BUTTON_X:
      button = PadButton::X;
      return true;
    case SDL_CONTROLLER_BUTTON_Y:
      button = PadButton::Y;
      return true;
    case SDL_CONTROLLER_BUTTON_BACK:
      button = PadButton::Back;
      return true;
    case SDL_CONTROLLER_BUTTON_START:
      button = PadButton::Start;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      button = PadButton::Up;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      button = PadButton::Down;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      button = PadButton::Left;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      button = PadButton::Right;
      return true;
    default:
      return false;
  }
}

bool AxisOf(uint8_t sdl, PadAxis& axis) {
  switch (sdl) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      axis = PadAxis::LeftX;
      return true;
    case SDL_CONTROLLER_AXIS_LEFTY:
      axis = PadAxis::LeftY;
      return true;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      axis = PadAxis::RightX;
      return true;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      axis = PadAxis::RightY;
      return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      axis = PadAxis::LeftTrigger;
      return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      axis = PadAxis::RightTrigger;
      return true;
    default:
      return false;
  }
}

}  // namespace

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
  if (!userFolder.empty()) AddMappings(userFolder / "gamecontrollerdb.txt");
  // The controllers already there come as SDL_CONTROLLERDEVICEADDED, like any plugged in later.
}

bool Pads::Handle(const SDL_Event& event, PadInput& pad, Keyboard& keys, PressLatch& latch) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController* opened = SDL_GameControllerOpen(event.cdevice.which);
      if (opened == nullptr) return true;
      for (SDL_GameController*& p : pads_) {
        if (p == opened) return true;  // SDL hands out one controller per joystick
        if (p == nullptr) {
          p = opened;
          ++open_;
          return true;
        }
      }
      SDL_GameControllerClose(opened);
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      for (SDL_GameController*& p : pads_) {
        if (p != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == event.cdevice.which) {
          SDL_GameControllerClose(p);
          p = nullptr;
          --open_;
        }
      }
      pad.Unplugged(latch);
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      PadAxis axis{};
      if (AxisOf(event.caxis.axis, axis)) pad.Axis(axis, event.caxis.value / kAxisRange, latch);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      PadButton button{};
      if (ButtonOf(event.cbutton.button, button))
        pad.Button(button, event.type == SDL_CONTROLLERBUTTONDOWN, keys, latch);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace poprange::sdl
