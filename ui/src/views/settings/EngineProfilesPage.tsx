import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { commands, type EngineProfileEntry, type OptionValue } from "../../generated/commands";
import { fileDialogs } from "../../shell/fileDialogs";
import { appStore } from "../../store/appStore";
import { Dialog, DialogButton } from "../common/Dialog";
import { EngineProfileDetails } from "./EngineProfileDetails";
import { EngineProfileList } from "./EngineProfileList";
import {
  isDuplicateName,
  neighbourAfterRemoval,
  reconcileSelection,
  selectionAfterRemoval,
  withOptionValue,
} from "./engineProfileRules";
import { callCommand } from "../../services/commandCall";
import { removeProfileQuestion, settingsText } from "../../messages/settingsText";
import { commonText } from "../../messages/commonText";

// The engine profiles page: the list with the built-in engine pinned first, and the selected
// profile's name, executable, engine information and options. The backend owns the list; every
// change comes back through the store.

const noProfiles: EngineProfileEntry[] = [];

export function EngineProfilesPage() {
  const snapshot = useStore(appStore, (s) => s.snapshot?.engine_profiles);
  const profiles = snapshot?.profiles ?? noProfiles;
  // The first profile is selected from the page's first frame, not one frame after it.
  const [selectedId, setSelectedId] = useState<string | null>(() => reconcileSelection(profiles, null));
  const [deleteId, setDeleteId] = useState<string | null>(null);
  const [resetOpen, setResetOpen] = useState(false);

  // Only a change of the list moves the selection, so an id chosen before its profile arrives stays.
  useEffect(() => setSelectedId((selected) => reconcileSelection(profiles, selected)), [profiles]);

  if (!snapshot) return <p className="settings-loading">{settingsText.loading}</p>;
  const selected = profiles.find((profile) => profile.id === selectedId) ?? null;
  const toDelete = profiles.find((profile) => profile.id === deleteId) ?? null;

  const add = async () => {
    const called = await callCommand(() => commands.addEngineProfile(), "Failed to add engine profile");
    if (called.ok) setSelectedId(called.data);
  };
  const copy = async (id: string) => {
    const called = await callCommand(() => commands.copyEngineProfile(id), "Failed to copy engine profile");
    if (called.ok && called.data) setSelectedId(called.data);
  };
  const remove = async (id: string) => {
    setDeleteId(null);
    const neighbour = neighbourAfterRemoval(profiles, id);
    const selectedAtSend = selectedId;
    const called = await callCommand(() => commands.removeEngineProfile(id), "Failed to remove engine profile");
    if (called.ok) setSelectedId(selectionAfterRemoval(selectedAtSend, id, neighbour));
  };
  const rename = (id: string, name: string) => void commands.renameEngineProfile(id, name).catch(() => undefined);
  const choosePath = async (id: string) => {
    const path = await fileDialogs.open({ title: settingsText.chooseEngineFile }).catch(() => null);
    if (path === null) return;
    await commands.updateEngineProfilePath(id, path).catch(() => undefined);
    await commands.checkEngineProfileInfo(id).catch(() => undefined);
  };
  const changeOption = (profile: EngineProfileEntry, name: string, value: OptionValue) =>
    void commands
      .updateEngineProfileOptionValues(profile.id, withOptionValue(profile.option_values ?? {}, name, value))
      .catch(() => undefined);

  return (
    <div className="engine-page">
      <EngineProfileList
        profiles={profiles}
        selectedId={selectedId}
        onSelect={setSelectedId}
        onAdd={() => void add()}
        onCopy={(id) => void copy(id)}
        onRemove={setDeleteId}
        onRename={rename}
        isDuplicate={(text, current) => isDuplicateName(text, current, profiles)}
      />
      <div className="engine-pane">
        {selected ? (
          <EngineProfileDetails
            profile={selected}
            isDuplicate={(text) => isDuplicateName(text, selected.name, profiles)}
            onRename={(name) => rename(selected.id, name)}
            onChoosePath={() => void choosePath(selected.id)}
            onRetry={() => void commands.retryEngineProfileInfo(selected.id).catch(() => undefined)}
            onOptionChange={(name, value) => changeOption(selected, name, value)}
            onResetOptions={() => setResetOpen(true)}
          />
        ) : (
          <p className="settings-note">{settingsText.chooseProfile}</p>
        )}
      </div>
      <Dialog
        open={toDelete !== null}
        title={settingsText.removeProfile}
        onClose={() => setDeleteId(null)}
        testId="remove-profile-dialog"
        footer={
          <>
            <DialogButton onClick={() => setDeleteId(null)} autoFocus>
              {commonText.cancel}
            </DialogButton>
            <DialogButton variant="destructive" onClick={() => toDelete && void remove(toDelete.id)}>
              {settingsText.remove}
            </DialogButton>
          </>
        }
      >
        <div className="dialog-description">{removeProfileQuestion(toDelete?.name ?? "")}</div>
      </Dialog>
      <Dialog
        open={resetOpen && selected !== null}
        title={settingsText.resetOptionsTitle}
        onClose={() => setResetOpen(false)}
        testId="reset-options-dialog"
        footer={
          <>
            <DialogButton onClick={() => setResetOpen(false)}>{commonText.cancel}</DialogButton>
            <DialogButton
              variant="filled"
              onClick={() => {
                setResetOpen(false);
                if (selected) void commands.resetEngineProfileOptionValues(selected.id).catch(() => undefined);
              }}
              autoFocus
            >
              {settingsText.resetOptions}
            </DialogButton>
          </>
        }
      >
        <div className="dialog-description">{settingsText.resetOptionsDescription}</div>
      </Dialog>
    </div>
  );
}
