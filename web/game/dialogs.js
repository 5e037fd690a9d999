// The page's two dialogs, shown and hidden only through `hidden`: a click on
// an element with data-close or on a dialog's dimmed backdrop closes it.

// By dialog id: the element that had the focus when it opened.
const back = {};
// Told whenever a dialog opens or closes, with whether any is open.
let watcher = () => {};

export function watchDialogs(fn) {
  watcher = fn;
}

export function openDialog(dlg, focus) {
  if (dlg.hidden) back[dlg.id] = document.activeElement;
  dlg.hidden = false;
  focus.focus();
  watcher(true);
}

export function closeDialog(dlg) {
  dlg.hidden = true;
  const before = back[dlg.id];
  delete back[dlg.id];
  if (before && before.isConnected && typeof before.focus === "function") before.focus();
  watcher(firstOpenDialog() !== null);
}

export function firstOpenDialog() {
  return [...document.querySelectorAll(".overlay")].find((d) => !d.hidden) || null;
}

export function wireDialogs() {
  document.addEventListener("click", (e) => {
    const closer = e.target.closest("[data-close]");
    if (closer) {
      const dlg = document.getElementById(closer.dataset.close);
      if (dlg) closeDialog(dlg);
    } else if (e.target.classList.contains("overlay")) {
      closeDialog(e.target);
    }
  });
}

// Asks a yes-or-no question, [title, text]; "כן" closes the dialog and runs `action`.
export function sure([title, text], action) {
  const dlg = document.getElementById("sureDlg");
  const yes = document.getElementById("sureYes");
  document.getElementById("sureT").textContent = title;
  document.getElementById("sureP").textContent = text;
  yes.onclick = () => {
    closeDialog(dlg);
    action();
  };
  openDialog(dlg, yes);
}
