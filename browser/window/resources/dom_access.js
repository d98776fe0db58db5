// DOM access for the Convert command. Evaluated in an isolated script world, so the page's
// own scripts can neither see what is kept here nor wrap the DOM members used below.
// The file is one function expression; the caller appends the argument list:
//   ("gather", token, deadline, null)
//       -> {bodies: [html, ...], failure: ""}
//   ("write", token, deadline, [index, html, index, html, ...])
//       -> {changed: [index, html, ...], failure: ""}
// A non-empty failure says why the documents could not all be read or written. deadline
// (milliseconds since the epoch) is when the caller stops waiting for the answer: a call
// that only starts after it does nothing, since nobody would hear what it did.
//
// HTML travels as strings, which the browser hands over in UTF-8: a lone surrogate (which
// UTF-8 cannot hold) is sent as U+FFFD, and "surrogates" lists its position and code unit, so
// that the HTML arrives exactly as the page has it: {html: "...", surrogates: [pos, unit, ...]}
// stands for a string where one is needed.
(function (operation, token, deadline, writes) {
  "use strict";
  const storeName = "vornelConvertTargets";
  const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
  const anySurrogate = /[\uD800-\uDFFF]/;

  function describe(error) {
    return String(error && error.message ? error.message : error);
  }

  // The HTML as it can travel: the string itself when it holds no lone surrogate.
  function transferable(html) {
    if (!anySurrogate.test(html)) {
      return html;
    }
    const surrogates = [];
    const text = html.replace(loneSurrogate, function (unit, position) {
      surrogates.push(position, unit.charCodeAt(0));
      return "\uFFFD";
    });
    return surrogates.length === 0 ? html : { html: text, surrogates: surrogates };
  }

  function forget(saved) {
    for (const target of saved.targets) {
      target.observer.disconnect();
    }
    if (globalThis[storeName] === saved) {
      delete globalThis[storeName];
    }
  }

  // Watches a body from the moment it is read: any change the page makes to it from then on
  // (its own scripts, or a user typing into an editable part) marks it as changed.
  function watch(target) {
    target.changed = false;
    target.observer = new MutationObserver(function () {
      target.changed = true;
    });
    target.observer.observe(target.body, {
      childList: true, attributes: true, characterData: true, subtree: true
    });
  }

  function changedSinceRead(target) {
    return target.observer.takeRecords().length > 0 || target.changed;
  }

  // The documents to convert, depth-first: a document with frames stands for its frames'
  // documents; one without frames for its body. Reaching into a frame of another origin
  // throws, which stops the walk there.
  function gather() {
    const previous = globalThis[storeName];
    if (previous) {
      forget(previous);
    }
    const targets = [];
    const htmls = [];
    function visit(frameWindow) {
      const document = frameWindow.document;
      if (!document) {
        throw new Error("a frame has no document");
      }
      const frames = frameWindow.frames;
      const frameCount = frames.length;
      if (frameCount > 0) {
        for (let i = 0; i < frameCount; i++) {
          visit(frames[i]);
        }
        return;
      }
      const body = document.body;
      if (!body) {
        throw new Error("a document has no body");
      }
      const target = { frameWindow: frameWindow, document: document, body: body };
      watch(target);
      targets.push(target);
      htmls.push(transferable(body.innerHTML));
    }
    let failure = "";
    try {
      visit(window);
    } catch (error) {
      failure = describe(error) || "a document could not be read";
    }
    globalThis[storeName] = { token: token, targets: targets };
    return { bodies: htmls, failure: failure };
  }

  // A frame that navigated or was removed, or a body that was replaced, is gone: nothing is
  // written into what took its place. The top window is never gone, even when its page asked
  // to close it (the browser window stays until the user closes it).
  function gone(target) {
    return (target.frameWindow !== window && target.frameWindow.closed) ||
      target.frameWindow.document !== target.document ||
      target.document.body !== target.body;
  }

  // Writes the bodies into the documents gathered under the same token, in order. A body the
  // page changed since it was read is not written: its HTML now goes back in "changed" and
  // counts as read from here on. Stops at the first document that is gone.
  function write() {
    const saved = globalThis[storeName];
    if (!saved || saved.token !== token) {
      return { changed: [], failure: "the page changed after it was read" };
    }
    const changed = [];
    let failure = "";
    for (let i = 0; i < writes.length && !failure; i += 2) {
      const target = saved.targets[writes[i]];
      try {
        if (!target || gone(target)) {
          failure = "a document changed after it was read";
        } else if (changedSinceRead(target)) {
          target.changed = false;
          changed.push(writes[i], transferable(target.body.innerHTML));
        } else {
          // Watching stops before the write: it is this body's last, and an observer of a
          // subtree would have to follow every node the write removes.
          target.observer.disconnect();
          target.body.innerHTML = writes[i + 1];
        }
      } catch (error) {
        failure = describe(error) || "a document could not be written";
      }
    }
    if (changed.length === 0 || failure) {
      forget(saved);
    }
    return { changed: failure ? [] : changed, failure: failure };
  }

  if (Date.now() > deadline) {
    const saved = globalThis[storeName];
    if (saved) {
      forget(saved);
    }
    return { bodies: [], changed: [], failure: "the page answered too late" };
  }
  if (operation === "gather") {
    return gather();
  }
  if (operation === "write") {
    return write();
  }
  return { changed: [], failure: "unknown operation " + operation };
})
