// Each emit to the other window is an HTTP request of its own in the web shell, and two
// requests in flight may reach the shell in either order: a state sent after another could be
// overtaken by it, and the mini window would keep showing the older one. Sends therefore go
// out one after another, each taking the state as it is when its turn comes.

/** A trigger that runs `send` once at a time; a failed send does not stop the ones after it. */
export function orderedSender(send: () => Promise<void>): () => Promise<void> {
  let last: Promise<void> = Promise.resolve();
  return () => {
    last = last.then(send).catch(() => {});
    return last;
  };
}
