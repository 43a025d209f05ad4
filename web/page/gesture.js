// The game starts on the visitor's first click, tap or key, which also
// lets the page make sound; its 90 seconds do not run before anyone looks.
export function firstGesture() {
  return new Promise((begin) => {
    const types = ['pointerdown', 'keydown', 'touchstart'];
    const once = () => {
      for (const type of types) window.removeEventListener(type, once, true);
      begin();
    };
    for (const type of types) window.addEventListener(type, once, true);
  });
}
