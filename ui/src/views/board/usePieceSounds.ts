import { useEffect } from "react";
import { appStore } from "../../store/appStore";
import { selectActiveWorkspace } from "../../store/selectors";
import { soundUrls } from "../../board/images";
import { emptyMemory, playPieceSound, recentBoardMove, watchStep, type SoundOutput } from "../../board/sounds";

// The audio system is opened and the recordings fetched and decoded once, at the first press on the
// page: opening it can take long where there is no sound device, and browsers let it play only
// after a gesture anyway. A move is always at least two presses away, so its sound is ready.
let output: SoundOutput | null = null;
function soundOutput(): SoundOutput {
  if (output) return output;
  const Context = window.AudioContext;
  const context = Context ? new Context() : null;
  const made: SoundOutput = {
    context: context as unknown as SoundOutput["context"],
    buffers: [null, null, null],
    elements: soundUrls.map((url) => {
      const element = new Audio();
      element.preload = "auto";
      element.src = url;
      return element;
    }),
  };
  if (context) {
    soundUrls.forEach((url, i) => {
      fetch(url)
        .then((answer) => answer.arrayBuffer())
        .then((bytes) => context.decodeAudioData(bytes))
        .then((buffer) => {
          made.buffers[i] = buffer;
        })
        .catch(() => {});
    });
  }
  output = made;
  return made;
}

export function usePieceSounds(): void {
  useEffect(() => {
    const prepare = () => {
      try {
        soundOutput();
      } catch {
        // Without an audio system the board stays silent.
      }
    };
    window.addEventListener("pointerdown", prepare, { capture: true, once: true });
    let memory = emptyMemory;
    const watch = () => {
      const state = appStore.getState();
      const workspace = selectActiveWorkspace(state);
      const step = watchStep(memory, workspace, recentBoardMove, Date.now());
      memory = step.memory;
      if (step.sound) {
        const volume = state.snapshot?.display_settings?.piece_sound_volume ?? 5;
        // Nothing sounds before the page was first pressed: no output exists yet.
        if (!output) return;
        try {
          playPieceSound(output, step.sound, volume);
        } catch {
          // Audio failures stay silent.
        }
      }
    };
    watch();
    const unsubscribe = appStore.subscribe(watch);
    return () => {
      window.removeEventListener("pointerdown", prepare, { capture: true });
      unsubscribe();
    };
  }, []);
}
