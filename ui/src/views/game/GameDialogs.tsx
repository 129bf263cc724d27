import { GameDialog } from "./GameDialog";
import { GameEndDialog } from "./GameEndDialog";

// The game's dialogs that outlive one opening or the game panel itself, mounted with the title bar.
export function GameDialogs() {
  return (
    <>
      <GameDialog />
      <GameEndDialog />
    </>
  );
}
