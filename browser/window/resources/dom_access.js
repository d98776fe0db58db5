// DOM access for the Convert command. Evaluated in an isolated script world, so the page's
// own scripts can neither see what is kept here nor wrap the DOM members used below.
// The file is one function expression; the caller appends the argument list:
//   ("gather", token, deadline, null)
//       -> {bodies: [html, ...], failure: ""}
//   ("write", token, deadline, [index, html, index, html, ...])
//       -> {changed: [index, html, ...], failure: ""}
// where a written html may instead be the runs of nodes that changed:
//   {readLength, parents: [[elementCount, index, index, ...], ...],
//    edits: [parent, fromBoundary, toBoundary, readStart, readEnd, html, ...]}
// A parent is the body, or the element reached from it through the element children of those
// indexes; each edit replaces the nodes of parents[parent] between two boundaries (k: before
// its first node for 0, before element child k - 1 up to the element count, its end after
// that); readStart and readEnd are their offsets in the HTML read.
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
      const target = { frameWindow: frameWindow, document: document, body: body, html: "" };
      watch(target);
      targets.push(target);
      target.html = body.innerHTML;
      htmls.push(transferable(target.html));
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

  // Replaces each run of nodes with the nodes its HTML parses to in an element of its own of
  // the parent's kind (where the parser starts as it does in the parent).
  function replaceRuns(target, runs) {
    const edits = runs.edits;
    // Every parent and every place is found before the first change: an elements' collection
    // walks on from where it last stopped, which a change would make it forget.
    const parents = runs.parents.map(function (parent) {
      let node = target.body;
      for (let i = 1; i < parent.length && node; i++) {
        node = node.children[parent[i]];
      }
      if (!node || node.childElementCount !== parent[0]) {
        throw new Error("the page's elements are not where they were read");
      }
      return node;
    });
    function place(parent, elementCount, boundary) {
      if (boundary === 0) {
        return parent.firstChild;
      }
      return boundary <= elementCount ? parent.children[boundary - 1] : null;
    }
    const places = [];
    for (let e = 0; e < edits.length; e += 6) {
      const parent = parents[edits[e]];
      const elementCount = runs.parents[edits[e]][0];
      places.push(place(parent, elementCount, edits[e + 1]),
        place(parent, elementCount, edits[e + 2]));
    }
    const scratches = [];
    for (let e = edits.length - 6, p = places.length - 2; e >= 0; e -= 6, p -= 2) {
      const parent = parents[edits[e]];
      const end = places[p + 1];
      for (let node = places[p]; node && node !== end;) {
        const next = node.nextSibling;
        parent.removeChild(node);
        node = next;
      }
      let scratch = scratches[edits[e]];
      if (!scratch) {
        // A custom element of the page would run the page's constructor; the parser treats its
        // content as a div's.
        const custom = parent.namespaceURI === "http://www.w3.org/1999/xhtml" &&
          parent.localName.includes("-");
        scratch = target.document.createElementNS(parent.namespaceURI,
          custom ? "div" : parent.localName);
        scratches[edits[e]] = scratch;
      }
      scratch.innerHTML = edits[e + 5];
      const nodes = target.document.createDocumentFragment();
      while (scratch.firstChild) {
        nodes.appendChild(scratch.firstChild);
      }
      parent.insertBefore(nodes, end);
    }
  }

  // Writes the converted body as the runs of nodes that changed, each parsed in its parent's
  // context as the whole write would parse it, keeping the nodes that did not change.
  // The body's HTML must then be exactly the converted HTML; when it is not (the read elements
  // are not where the caller found them, or a run does not parse on its own as it would among
  // the others), the whole converted HTML is written, as without runs.
  function writeRuns(target, runs) {
    const body = target.body;
    const read = target.html;
    const edits = runs.edits;
    if (read.length !== runs.readLength) {
      throw new Error("the HTML written does not belong to the HTML read");
    }
    let converted = "";
    let at = 0;
    for (let e = 0; e < edits.length; e += 6) {
      converted += read.slice(at, edits[e + 3]) + edits[e + 5];
      at = edits[e + 4];
    }
    converted += read.slice(at);
    try {
      replaceRuns(target, runs);
    } catch (error) {
      // The whole write below sets right whatever the runs left.
    }
    if (body.innerHTML !== converted) {
      body.innerHTML = converted;
    }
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
          target.html = target.body.innerHTML;
          changed.push(writes[i], transferable(target.html));
        } else {
          // Watching stops before the write: it is this body's last, and an observer of a
          // subtree would have to follow every node the write removes.
          target.observer.disconnect();
          if (typeof writes[i + 1] === "string") {
            target.body.innerHTML = writes[i + 1];
          } else {
            writeRuns(target, writes[i + 1]);
          }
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
