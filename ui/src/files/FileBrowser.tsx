import { useCallback, useEffect, useRef, useState } from "react";
import type { PathRequest } from "../store/pageDialogStore";
import { DialogButton } from "../views/common/Dialog";
import { folderClient, type FolderClient, type FolderListing } from "../shell/folderClient";
import { decide, listArgs } from "./folderBrowsing";
import { fileText } from "../messages/fileText";
import { commonText } from "../messages/commonText";

// The browser's file dialog: the folder shown (its path can be typed, "~" too), its parent, its
// folders and the records of the dialog's filter, a name field, a new folder for saving and for
// choosing a folder. Only the content: whichever dialog frame holds it gives the title.

function failure(error: unknown): string {
  return typeof error === "string" ? error : error instanceof Error ? error.message : String(error);
}

export function FileBrowser(props: {
  request: PathRequest;
  onAnswer(path: string | null): void;
  client?: FolderClient;
}) {
  const { request, onAnswer } = props;
  const client = props.client ?? folderClient;
  const [shown, setShown] = useState<FolderListing | null>(null);
  const [location, setLocation] = useState("");
  const [name, setName] = useState(request.initialName ?? "");
  const [error, setError] = useState<string | null>(null);
  const [newFolder, setNewFolder] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const nameField = useRef<HTMLInputElement>(null);

  // Every listing asked for takes the next number, and only the newest one asked may change the
  // dialog: on a busy machine the start folder's listing can come after the user has typed a folder
  // and pressed Enter, and it must neither show its folder over the one asked for later nor put its
  // path over what is being typed in the folder field.
  const asked = useRef(0);
  const locationEdits = useRef(0);
  const ask = useCallback(() => {
    const number = ++asked.current;
    const editsThen = locationEdits.current;
    setBusy(true);
    const newest = () => number === asked.current;
    return {
      newest,
      show(listing: FolderListing) {
        if (!newest()) return;
        setShown(listing);
        if (locationEdits.current === editsThen) setLocation(listing.folder);
        setError(null);
      },
      fail(failed: unknown) {
        if (newest()) setError(failure(failed));
      },
      done() {
        if (newest()) setBusy(false);
      },
    };
  }, []);

  const go = useCallback(
    async (path: string, base: string | null) => {
      const listing = ask();
      try {
        listing.show(await client.list(listArgs(request, path, base)));
      } catch (failed) {
        listing.fail(failed);
      } finally {
        listing.done();
      }
    },
    [ask, client, request],
  );

  // The start folder, else the home folder when it has gone.
  useEffect(() => {
    setName(request.initialName ?? "");
    const listing = ask();
    const start = async () => {
      try {
        listing.show(await client.list(listArgs(request, request.startFolder ?? "~", null)));
      } catch {
        try {
          listing.show(await client.list(listArgs(request, "~", null)));
        } catch (failed) {
          listing.fail(failed);
        }
      } finally {
        listing.done();
      }
    };
    void start();
    queueMicrotask(() => nameField.current?.focus());
    // A listing still on its way when the dialog goes or is asked anew is not shown.
    return () => void ++asked.current;
  }, [ask, client, request]);

  // A name typed and confirmed before the first listing has come is kept and answered when it comes:
  // a quick hand's Enter is never lost.
  const waiting = useRef<string | null>(null);
  const confirm = async (typed: string) => {
    if (!shown) {
      waiting.current = typed;
      return;
    }
    const listing = ask();
    const decision = await decide({ mode: request.mode, extensions: request.extensions, shown }, typed, client);
    listing.done();
    // A folder asked for since then is what the user wants now.
    if (!listing.newest()) return;
    if (decision.kind === "answer") return onAnswer(decision.path);
    if (decision.kind === "show") {
      listing.show(decision.listing);
      setName("");
      return;
    }
    listing.fail(decision.message);
  };

  useEffect(() => {
    if (!shown || waiting.current === null) return;
    const typed = waiting.current;
    waiting.current = null;
    void confirm(typed);
    // Only the listing's arrival answers a waiting name; `confirm` is new at every drawing.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [shown]);

  const makeFolder = async (typed: string) => {
    if (!shown || typed.trim() === "") return;
    try {
      const made = await client.createFolder({ path: typed.trim(), base: shown.folder });
      setNewFolder(null);
      await go(made.path, null);
    } catch (failed) {
      setError(failure(failed));
    }
  };

  const canMakeFolders = request.mode !== "open";
  const filterText =
    request.filterName && request.extensions.length > 0
      ? `${request.filterName} (${request.extensions.map((e) => `*.${e}`).join(", ")})`
      : fileText.allFiles;
  const onEnter = (run: () => void) => (event: React.KeyboardEvent) => {
    if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
    event.preventDefault();
    run();
  };

  return (
    <div className="file-browser" data-testid="file-browser" data-folder={shown?.folder ?? ""}>
      <div className="file-browser-bar">
        <button
          type="button"
          className="btn btn-outline btn-xs"
          aria-label={fileText.up}
          title={fileText.up}
          data-testid="file-browser-up"
          disabled={!shown?.parent || busy}
          onClick={() => shown?.parent && void go(shown.parent, null)}
        >
          ↑
        </button>
        <input
          className="input file-browser-location"
          aria-label={fileText.folder}
          data-testid="file-browser-location"
          value={location}
          spellCheck={false}
          onChange={(event) => {
            locationEdits.current++;
            setLocation(event.target.value);
          }}
          onKeyDown={onEnter(() => void go(location, shown?.folder ?? null))}
        />
        {canMakeFolders && (
          <button
            type="button"
            className="btn btn-outline btn-xs"
            data-testid="file-browser-new-folder"
            disabled={!shown || busy}
            onClick={() => setNewFolder("")}
          >
            {fileText.newFolder}
          </button>
        )}
      </div>
      {newFolder !== null && (
        <div className="file-browser-bar">
          <input
            className="input"
            aria-label={fileText.newFolderName}
            data-testid="file-browser-new-folder-name"
            autoFocus
            value={newFolder}
            onChange={(event) => setNewFolder(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Escape") {
                event.stopPropagation();
                setNewFolder(null);
              }
              onEnter(() => void makeFolder(newFolder))(event);
            }}
          />
          <DialogButton onClick={() => void makeFolder(newFolder)} disabled={newFolder.trim() === ""}>
            {fileText.create}
          </DialogButton>
        </div>
      )}
      <ul className="file-browser-list" role="listbox" aria-label={fileText.folderContents} data-testid="file-browser-list">
        {shown?.entries.map((entry) => (
          <li key={`${entry.folder ? "d" : "f"}:${entry.name}`} role="none">
            <button
              type="button"
              role="option"
              aria-selected={!entry.folder && entry.name === name}
              className={entry.folder ? "file-browser-entry folder" : "file-browser-entry"}
              data-testid={entry.folder ? "file-browser-folder" : "file-browser-file"}
              onClick={() => (entry.folder ? void go(entry.name, shown.folder) : setName(entry.name))}
              onDoubleClick={() => !entry.folder && void confirm(entry.name)}
            >
              {entry.folder ? <FolderIcon /> : <FileIcon />}
              {entry.name}
            </button>
          </li>
        ))}
        {shown && shown.entries.length === 0 && <li className="file-browser-empty">{fileText.none}</li>}
        {shown?.truncated && <li className="file-browser-empty">{fileText.truncated}</li>}
      </ul>
      <div className="file-browser-filter">{request.mode === "folder" ? fileText.chooseFolder : filterText}</div>
      {request.mode !== "folder" && (
        <input
          ref={nameField}
          className="input"
          aria-label={fileText.fileName}
          data-testid="file-browser-name"
          placeholder={request.mode === "save" ? fileText.saveNamePlaceholder : fileText.openNamePlaceholder}
          value={name}
          spellCheck={false}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={onEnter(() => void confirm(name))}
        />
      )}
      {error && (
        <div className="dialog-warning" role="alert" data-testid="file-browser-error">
          {error}
        </div>
      )}
      <div className="file-browser-buttons">
        <DialogButton onClick={() => onAnswer(null)}>{commonText.cancel}</DialogButton>
        <DialogButton
          variant="filled"
          disabled={!shown || busy || (request.mode !== "folder" && name.trim() === "")}
          onClick={() => void confirm(name)}
        >
          {request.confirmLabel}
        </DialogButton>
      </div>
    </div>
  );
}

function FolderIcon() {
  return (
    <svg className="file-browser-icon" viewBox="0 0 16 16" aria-hidden="true">
      <path d="M1.5 3.5h5l1.5 1.5h6.5v8h-13z" />
    </svg>
  );
}

function FileIcon() {
  return (
    <svg className="file-browser-icon" viewBox="0 0 16 16" aria-hidden="true">
      <path d="M3.5 1.5h6l3 3v10h-9z M9.5 1.5v3h3" />
    </svg>
  );
}
