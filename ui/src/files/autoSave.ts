import type { SessionType } from "../generated/commands";

// When the record is written automatically. Each run looks at the inputs below and at what the
// previous run left in `AutoSaveMemory`; the hook calls `autoSaveStep` whenever an input changes.

export interface AutoSaveInputs {
  changed: boolean;
  enabled: boolean;
  currentPath: string | null | undefined;
  revision: number;
  sessionType: SessionType | null;
  reviewActive: boolean;
  // The record was read only in part from that file: writing it there would lose the rest.
  partlyRead?: boolean;
}

export interface AutoSaveMemory {
  lastChanged: boolean;
  lastEnabled: boolean;
  savedRevision: number | null;
  deferred: boolean;
}

export const initialAutoSaveMemory: AutoSaveMemory = {
  lastChanged: false,
  lastEnabled: false,
  savedRevision: null,
  deferred: false,
};

export interface AutoSaveDecision {
  memory: AutoSaveMemory;
  // The path to write now, or null.
  saveTo: string | null;
}

export function autoSaveStep(memory: AutoSaveMemory, inputs: AutoSaveInputs): AutoSaveDecision {
  // The edit's board is not the record: nothing happens and nothing is remembered.
  if (inputs.sessionType === "StartPositionEdit") return { memory, saveTo: null };
  // Games, analyses and reviews change the record often; it is written once when they end.
  if (inputs.sessionType === "Game" || inputs.sessionType === "Analysis" || inputs.reviewActive) {
    return { memory: { ...memory, deferred: true }, saveTo: null };
  }
  const wasDeferred = memory.deferred;
  const path = inputs.currentPath || null;
  const due =
    !inputs.partlyRead &&
    inputs.enabled &&
    path !== null &&
    inputs.changed &&
    ((inputs.changed && !memory.lastChanged) ||
      (inputs.enabled && !memory.lastEnabled) ||
      memory.savedRevision !== inputs.revision ||
      wasDeferred);
  return {
    memory: {
      lastChanged: inputs.changed,
      lastEnabled: inputs.enabled,
      savedRevision: due ? inputs.revision : memory.savedRevision,
      deferred: false,
    },
    saveTo: due ? path : null,
  };
}

// Runs the saves that auto-save asks for one after another: at most one save in flight and one
// waiting. A request while a save is in flight replaces the waiting one, which starts only when the
// save before it has answered, so it writes the record as it is then: the newest revision, never an
// older copy landing over a newer one.
export class AutoSaveQueue {
  private inFlight = false;
  private waiting: string | null = null;

  constructor(private readonly save: (path: string) => Promise<void>) {}

  request(path: string): void {
    if (this.inFlight) {
      this.waiting = path;
      return;
    }
    this.start(path);
  }

  private start(path: string): void {
    this.inFlight = true;
    const settled = () => {
      this.inFlight = false;
      const next = this.waiting;
      this.waiting = null;
      if (next !== null) this.start(next);
    };
    this.save(path).then(settled, settled);
  }
}
