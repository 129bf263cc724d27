import { recentBoardMove } from "../../board/sounds";
import { commands, type NavigationAnimationMode } from "../../generated/commands";
import { errorText, log } from "../../log";
import { callCommand } from "../../services/commandCall";

// Moving the current position from a record panel: the board's recent-move mark is cleared first,
// so that the node change plays no piece sound. Failures are only logged; the next snapshot shows
// where the record really is.
export async function navigateTo(nodeId: string, mode: NavigationAnimationMode, failure: string): Promise<void> {
  recentBoardMove.clear();
  await callCommand(() => commands.navigate(nodeId, mode), failure);
}

// Removing a node with everything after it; the session update that follows redraws the panels.
export function removeNode(nodeId: string): void {
  commands.removeNode(nodeId).catch((error) => log.error(`Failed to remove node: ${errorText(error)}`));
}
