// DOM access for the Convert command. Evaluated in an isolated script world, so the page's
// own scripts can neither see what is kept here nor wrap the DOM members used below.
// The file is one function expression; the caller appends the argument list:
//   ("gather", token, deadline, null)
//       -> {bodies: [html, ...], skipped: [address, reason, ...], failure: ""}
//   ("write", token, deadline, [index, html, index, html, ...])
//       -> {changed: [index, html, ...], reloading: count, failure: ""}
//   ("reloaded", token, deadline, giveUp)
//       -> {waiting: true} or {first: index, bodies: [...], skipped: [...], failure: ""}
// The documents to convert are found depth-first: a document's own body (a frameset is none),
// then the documents of its frames, to any depth. A frame that cannot be reached or has no body
// is skipped and named in "skipped" with its address and a reason code: "other-origin",
// "sandboxed", "no-body", "no-document", "not-loaded".
//
// A written html may instead be the runs of nodes that changed:
//   {readLength, parents: [[elementCount, index, index, ...], ...],
//    edits: [parent, fromBoundary, toBoundary, readStart, readEnd, html, texts, ...]}
// A parent is the body, or the element reached from it through the element children of those
// indexes; each edit replaces the nodes of parents[parent] between two boundaries (k: before
// its first node for 0, before element child k - 1 up to the element count, its end after
// that); readStart and readEnd are their offsets in the HTML read. texts is 0, or, for a run
// whose markup stayed as it was, [segment, readStart, readEnd, text, ...]: the run's segment-th
// non-empty text node, read[readStart, readEnd) as read, becomes text (as serialised); its
// html is then "", as the HTML read and the texts make it.
//
// A body the page changed since it was read keeps the page's change: the runs the page left
// alone are written, and each run it touched comes back in "changed" under a new index, with
// its HTML now, to be converted and written on its own ({texts} or the html).
//
// A write that makes frame elements anew (a pair changed their tag) lets them load again:
// "reloading" counts them, and "reloaded" gathers their new documents once they have loaded
// (indexes from "first" on), or names them as "not-loaded" when giveUp is true.
//
// A non-empty failure is a code saying why the documents could not all be read or written:
// "too-late", "read-lost", "gone", "moved", "unknown-operation", or "script:" and the name
// of the error the page's DOM threw. deadline (milliseconds since the epoch) is when the caller
// stops waiting for the answer: a call that only starts after it does nothing, since nobody
// would hear what it did.
//
// HTML travels as strings, which the browser hands over in UTF-8: a lone surrogate (which
// UTF-8 cannot hold) is sent as U+FFFD, and "surrogates" lists its position and code unit, so
// that the HTML arrives exactly as the page has it: {html: "...", surrogates: [pos, unit, ...]}
// stands for a string where one is needed.
(function (operation, token, deadline, writes) {
  "use strict";
  const storeName = "vornelConvertTargets";
  const htmlNamespace = "http://www.w3.org/1999/xhtml";
  const frameSelector = "iframe, frame, object";
  const rawTextParents = ["style", "script", "xmp", "iframe", "noembed", "noframes",
    "plaintext", "noscript"];
  const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
  const anySurrogate = /[\uD800-\uDFFF]/;

  function stop(code) {
    const error = new Error(code);
    error.code = code;
    return error;
  }

  function codeOf(error) {
    if (error && error.code && typeof error.code === "string") {
      return error.code;
    }
    return "script:" + String(error && error.name ? error.name : "Error");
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
      if (target.observer) {
        target.observer.disconnect();
      }
    }
    if (globalThis[storeName] === saved) {
      delete globalThis[storeName];
    }
  }

  // Watches a body from the moment it is read: every change the page makes to it from then on
  // (its own scripts, or a user typing into an editable part) is kept until it is looked at.
  function watch(target) {
    target.records = [];
    target.observer = new MutationObserver(function (records) {
      for (const record of records) {
        target.records.push(record);
      }
    });
    target.observer.observe(target.body, {
      childList: true, attributes: true, characterData: true, subtree: true
    });
  }

  // The page's changes to a body since they were last looked at.
  function takeChanges(target) {
    const records = target.records.concat(target.observer.takeRecords());
    target.records = [];
    return records;
  }

  // Forgets the changes this script has just made itself.
  function dropOwnChanges(target) {
    target.observer.takeRecords();
  }

  function addressOf(element, document) {
    if (document) {
      return document.URL;
    }
    if (!element) {
      return "";
    }
    return element.src || element.data || element.getAttribute("src") || element.localName;
  }

  function frameElementOf(document, frameWindow) {
    for (const element of document.querySelectorAll(frameSelector)) {
      if (element.contentWindow === frameWindow) {
        return element;
      }
    }
    return null;
  }

  // Adds the documents to convert from frameWindow's on: its own body, then its frames'.
  // chain holds the frame elements that lead to it.
  function visit(frameWindow, element, chain, targets, htmls, skipped) {
    let document;
    try {
      document = frameWindow.document;
    } catch (error) {
      skipped.push(addressOf(element, null),
        element && element.hasAttribute("sandbox") ? "sandboxed" : "other-origin");
      return;
    }
    if (!document) {
      skipped.push(addressOf(element, null), "no-document");
      return;
    }
    // A frameset stands where the body would be: its document has no text of its own.
    const body = document.body && document.body.localName === "body" ? document.body : null;
    const frames = frameWindow.frames;
    const frameCount = frames.length;
    if (!body && frameCount === 0) {
      skipped.push(addressOf(element, document), "no-body");
      return;
    }
    if (body) {
      const target = {
        frameWindow: frameWindow, document: document, body: body, html: "", chain: chain
      };
      watch(target);
      targets.push(target);
      target.html = body.innerHTML;
      htmls.push(transferable(target.html));
    }
    for (let i = 0; i < frameCount; i++) {
      const frame = frames[i];
      const frameElement = frameElementOf(document, frame);
      visit(frame, frameElement, chain.concat([frameElement]), targets, htmls, skipped);
    }
  }

  function gather() {
    const previous = globalThis[storeName];
    if (previous) {
      forget(previous);
    }
    const targets = [];
    const htmls = [];
    const skipped = [];
    let failure = "";
    try {
      visit(window, null, [], targets, htmls, skipped);
    } catch (error) {
      failure = codeOf(error);
    }
    globalThis[storeName] = { token: token, targets: targets, reloading: [] };
    return { bodies: htmls, skipped: skipped, failure: failure };
  }

  // A frame that navigated or was removed, or a body that was replaced, is gone: nothing is
  // written into what took its place. The top window is never gone, even when its page asked
  // to close it (the browser window stays until the user closes it).
  function gone(target) {
    return (target.frameWindow !== window && target.frameWindow.closed) ||
      target.frameWindow.document !== target.document ||
      target.document.body !== target.body;
  }

  function escapeText(data) {
    return data.replace(/&/g, "&amp;").replace(/\u00A0/g, "&nbsp;").replace(/</g, "&lt;")
      .replace(/>/g, "&gt;");
  }

  function isRawTextParent(parent) {
    return parent.namespaceURI === htmlNamespace && rawTextParents.includes(parent.localName);
  }

  // A text node's data as its parent's serialisation writes it.
  function serialisedText(data, parent) {
    return isRawTextParent(parent) ? data : escapeText(data);
  }

  function serialiseNodes(parent, first, end) {
    let html = "";
    for (let node = first; node && node !== end; node = node.nextSibling) {
      if (node.nodeType === Node.ELEMENT_NODE) {
        html += node.outerHTML;
      } else if (node.nodeType === Node.TEXT_NODE) {
        html += serialisedText(node.data, parent);
      } else if (node.nodeType === Node.COMMENT_NODE) {
        html += "<!--" + node.data + "-->";
      } else if (node.nodeType === Node.PROCESSING_INSTRUCTION_NODE) {
        html += "<?" + node.target + " " + node.data + ">";
      }
    }
    return html;
  }

  function nodesBetween(first, end) {
    const nodes = [];
    for (let node = first; node && node !== end; node = node.nextSibling) {
      nodes.push(node);
    }
    return nodes;
  }

  // The data changes of a run whose markup stayed as it was, each checked against the node it
  // is for; null when the nodes are not the ones the texts were found in.
  function planTexts(nodes, texts, read) {
    const textNodes = [];
    for (const node of nodes) {
      if (node.nodeType === Node.TEXT_NODE) {
        if (node.data !== "") {
          textNodes.push(node);
        }
      } else if (node.nodeType === Node.ELEMENT_NODE) {
        const walker = node.ownerDocument.createTreeWalker(node, NodeFilter.SHOW_TEXT);
        for (let text = walker.nextNode(); text; text = walker.nextNode()) {
          if (text.data !== "") {
            textNodes.push(text);
          }
        }
      }
    }
    const changes = [];
    for (let t = 0; t < texts.length; t += 4) {
      const node = textNodes[texts[t]];
      if (!node || serialisedText(node.data, node.parentNode) !== read.slice(texts[t + 1],
        texts[t + 2])) {
        return null;
      }
      const text = texts[t + 3];
      const data = isRawTextParent(node.parentNode) ? text :
        text.replace(/&(amp|lt|gt|nbsp);/g, function (entity, name) {
          return { amp: "&", lt: "<", gt: ">", nbsp: "\u00A0" }[name];
        });
      if (serialisedText(data, node.parentNode) !== text) {
        return null;
      }
      changes.push(node, data);
    }
    return changes;
  }

  // The nodes a run's HTML parses to in an element of its parent's kind (where the parser
  // starts as it does in the parent).
  function parseRun(parent, html, scratches, key) {
    let scratch = scratches.get(key);
    if (!scratch) {
      // A custom element of the page would run the page's constructor; the parser treats its
      // content as a div's.
      const custom = parent.namespaceURI === htmlNamespace && parent.localName.includes("-");
      scratch = parent.ownerDocument.createElementNS(parent.namespaceURI,
        custom ? "div" : parent.localName);
      scratches.set(key, scratch);
    }
    scratch.innerHTML = html;
    const roundTrips = scratch.innerHTML === html;
    const nodes = parent.ownerDocument.createDocumentFragment();
    while (scratch.firstChild) {
      nodes.appendChild(scratch.firstChild);
    }
    return { nodes: nodes, roundTrips: roundTrips };
  }

  // The HTML of a run that changed only text, from the HTML read and the texts.
  function textRunHtml(read, start, end, texts) {
    let html = "";
    let at = start;
    for (let t = 0; t < texts.length; t += 4) {
      html += read.slice(at, texts[t + 1]) + texts[t + 3];
      at = texts[t + 2];
    }
    return html + read.slice(at, end);
  }

  // Finds every run of a body's write: its parent, its first node and the node after it.
  // Every parent and every place is found before the first change: an elements' collection
  // walks on from where it last stopped, which a change would make it forget.
  function locateRuns(target, runs, reshaped) {
    const parents = runs.parents.map(function (parent) {
      let node = target.body;
      for (let i = 1; i < parent.length && node; i++) {
        if (reshaped && reshaped.has(node)) {
          return null;
        }
        node = node.children[parent[i]];
      }
      if (!node || node.childElementCount !== parent[0] || (reshaped && reshaped.has(node))) {
        return null;
      }
      return node;
    });
    if (parents.includes(null)) {
      return null;
    }
    function place(parent, elementCount, boundary) {
      if (boundary === 0) {
        return parent.firstChild;
      }
      return boundary <= elementCount ? parent.children[boundary - 1] : null;
    }
    const located = [];
    const edits = runs.edits;
    for (let e = 0; e < edits.length; e += 7) {
      const parent = parents[edits[e]];
      const elementCount = runs.parents[edits[e]][0];
      located.push({
        parentKey: edits[e],
        parent: parent,
        first: place(parent, elementCount, edits[e + 1]),
        end: place(parent, elementCount, edits[e + 2]),
        html: edits[e + 6] ?
          textRunHtml(target.html, edits[e + 3], edits[e + 4], edits[e + 6]) : edits[e + 5],
        texts: edits[e + 6]
      });
    }
    return located;
  }

  // Replaces the runs, last first, each by its text changes or by its parsed nodes.
  function applyRuns(located, read, scratches) {
    const plans = located.map(function (run) {
      return run.texts ? planTexts(nodesBetween(run.first, run.end), run.texts, read) : null;
    });
    for (let r = located.length - 1; r >= 0; r--) {
      const run = located[r];
      const changes = plans[r];
      if (changes) {
        for (let c = 0; c < changes.length; c += 2) {
          changes[c].data = changes[c + 1];
        }
        continue;
      }
      const parsed = run.parsed || parseRun(run.parent, run.html, scratches, run.parentKey);
      for (let node = run.first; node && node !== run.end;) {
        const next = node.nextSibling;
        run.parent.removeChild(node);
        node = next;
      }
      run.parent.insertBefore(parsed.nodes, run.end);
    }
  }

  // The converted HTML the runs make of the HTML read.
  function convertedHtml(read, runs) {
    const edits = runs.edits;
    let converted = "";
    let at = 0;
    for (let e = 0; e < edits.length; e += 7) {
      converted += read.slice(at, edits[e + 3]) + (edits[e + 6] ?
        textRunHtml(read, edits[e + 3], edits[e + 4], edits[e + 6]) : edits[e + 5]);
      at = edits[e + 4];
    }
    return converted + read.slice(at);
  }

  // Frame elements of a body, to tell afterwards which a write made anew.
  function frameElementsIn(target) {
    return Array.from(target.body.querySelectorAll(frameSelector));
  }

  // After a write of target's body: the documents gathered inside frame elements the write
  // removed are no longer written into, and the frame elements it made wait for their load.
  function followRecreatedFrames(target, before, saved) {
    const removed = new Set(before.filter(function (element) { return !element.isConnected; }));
    const kept = new Set(before);
    if (removed.size > 0) {
      for (const other of saved.targets) {
        if (other.chain && other.chain.some(function (element) { return removed.has(element); })) {
          other.replaced = true;
        }
      }
    }
    let made = 0;
    for (const element of frameElementsIn(target)) {
      if (kept.has(element)) {
        continue;
      }
      const entry = { element: element, chain: target.chain.concat([element]), loaded: false };
      element.addEventListener("load", function () { entry.loaded = true; });
      saved.reloading.push(entry);
      made++;
    }
    return made;
  }

  // Writes the converted body as the runs of nodes that changed, each parsed in its parent's
  // context as the whole write would parse it, keeping the nodes that did not change.
  // The body's HTML must then be exactly the converted HTML; when it is not (the read elements
  // are not where the caller found them, or a run does not parse on its own as it would among
  // the others), the whole converted HTML is written, as without runs.
  function writeRuns(target, runs) {
    const body = target.body;
    const read = target.html;
    if (read.length !== runs.readLength) {
      throw stop("moved");
    }
    const converted = convertedHtml(read, runs);
    try {
      const located = locateRuns(target, runs, null);
      if (located) {
        applyRuns(located, read, new Map());
      }
    } catch (error) {
      // The whole write below sets right whatever the runs left.
    }
    if (body.innerHTML !== converted) {
      body.innerHTML = converted;
    }
  }

  // Writes the runs of a body the page has changed since it was read, where the page left them
  // alone; gives the runs it touched as new targets, or null when the runs cannot be told
  // apart from the page's change (it moved their parents' children), so that nothing is written.
  function writeUntouchedRuns(target, runs, records, saved) {
    const body = target.body;
    const read = target.html;
    if (read.length !== runs.readLength) {
      return null;
    }
    const touched = new Set();
    const reshaped = new Set();
    for (const record of records) {
      if (record.type === "childList") {
        reshaped.add(record.target);
      }
      for (let node = record.target; node && node !== body; node = node.parentNode) {
        touched.add(node);
      }
    }
    const located = locateRuns(target, runs, reshaped);
    if (!located) {
      return null;
    }
    const untouched = [];
    const others = [];
    const scratches = new Map();
    for (const run of located) {
      const nodes = nodesBetween(run.first, run.end);
      if (nodes.some(function (node) { return touched.has(node); })) {
        others.push(run);
        continue;
      }
      // Without the whole body's HTML to compare with, each run must parse on its own
      // exactly as written.
      if (!run.texts || !planTexts(nodes, run.texts, read)) {
        run.texts = 0;
        run.parsed = parseRun(run.parent, run.html, scratches, run.parentKey);
        if (!run.parsed.roundTrips) {
          return null;
        }
      }
      untouched.push(run);
    }
    const runTargets = others.map(function (run) {
      const before = run.first ? run.first.previousSibling : (run.end ? run.end.previousSibling :
        run.parent.lastChild);
      return { owner: target, parent: run.parent, before: before, end: run.end, html: "" };
    });
    applyRuns(untouched, read, scratches);
    for (const runTarget of runTargets) {
      runTarget.html = serialiseNodes(runTarget.parent, firstOfRun(runTarget), runTarget.end);
      runTarget.index = saved.targets.length;
      saved.targets.push(runTarget);
    }
    return runTargets;
  }

  function firstOfRun(runTarget) {
    return runTarget.before ? runTarget.before.nextSibling : runTarget.parent.firstChild;
  }

  // A run's place is gone when the page removed its parent or the nodes around it.
  function runGone(runTarget) {
    const parent = runTarget.parent;
    return gone(runTarget.owner) || !runTarget.owner.body.contains(parent) ||
      (runTarget.before !== null && runTarget.before.parentNode !== parent) ||
      (runTarget.end !== null && runTarget.end.parentNode !== parent);
  }

  // The page's changes to a body, looked at once per call for all its runs.
  function changesOf(owner, looked) {
    let seen = looked.get(owner);
    if (!seen) {
      seen = { touched: new Set(), reshaped: new Set() };
      for (const record of takeChanges(owner)) {
        if (record.type === "childList") {
          seen.reshaped.add(record.target);
        }
        for (let node = record.target; node && node !== owner.body; node = node.parentNode) {
          seen.touched.add(node);
        }
      }
      looked.set(owner, seen);
    }
    return seen;
  }

  // Writes a run the page touched, converted on its own, unless the page has touched it again
  // (then it is reported again) or taken it away (then the page's change is all there is).
  function writeRunTarget(index, runTarget, html, changed, looked) {
    if (runGone(runTarget)) {
      return;
    }
    const seen = changesOf(runTarget.owner, looked);
    const nodes = nodesBetween(firstOfRun(runTarget), runTarget.end);
    if (seen.reshaped.has(runTarget.parent) ||
      nodes.some(function (node) { return seen.touched.has(node); })) {
      runTarget.html = serialiseNodes(runTarget.parent, firstOfRun(runTarget), runTarget.end);
      changed.push(index, transferable(runTarget.html));
      return;
    }
    const whole = typeof html === "string" ? html :
      textRunHtml(runTarget.html, 0, runTarget.html.length, html.texts);
    const changes = typeof html === "string" ? null : planTexts(nodes, html.texts, runTarget.html);
    if (changes) {
      for (let c = 0; c < changes.length; c += 2) {
        changes[c].data = changes[c + 1];
      }
    } else {
      const parsed = parseRun(runTarget.parent, whole, new Map(), 0);
      for (const node of nodes) {
        runTarget.parent.removeChild(node);
      }
      runTarget.parent.insertBefore(parsed.nodes, runTarget.end);
    }
    runTarget.html = whole;
    dropOwnChanges(runTarget.owner);
  }

  // Writes one gathered body, unless the page changed it since it was read: then the runs the
  // page left alone are written and the others reported, or, when they cannot be told apart,
  // the body's HTML now is reported and nothing written.
  function writeBody(index, target, html, changed, saved) {
    const records = takeChanges(target);
    if (records.length > 0) {
      const framesBefore = typeof html === "string" ? [] : frameElementsIn(target);
      const runTargets = typeof html === "string" ? null :
        writeUntouchedRuns(target, html, records, saved);
      if (runTargets) {
        dropOwnChanges(target);
        for (const runTarget of runTargets) {
          changed.push(runTarget.index, transferable(runTarget.html));
        }
        return followRecreatedFrames(target, framesBefore, saved);
      }
      target.html = target.body.innerHTML;
      changed.push(index, transferable(target.html));
      return 0;
    }
    const frames = frameElementsIn(target);
    // Watching stops before the write: it is this body's last, and an observer of a subtree
    // would have to follow every node the write removes.
    target.observer.disconnect();
    target.records = [];
    if (typeof html === "string") {
      target.body.innerHTML = html;
    } else {
      writeRuns(target, html);
    }
    return followRecreatedFrames(target, frames, saved);
  }

  // Writes the bodies into the documents gathered under the same token, in order. Stops at the
  // first document that is gone.
  function write() {
    const saved = globalThis[storeName];
    if (!saved || saved.token !== token) {
      return { changed: [], reloading: 0, failure: "read-lost" };
    }
    const changed = [];
    const looked = new Map();
    let reloading = 0;
    let failure = "";
    for (let i = 0; i < writes.length && !failure; i += 2) {
      const target = saved.targets[writes[i]];
      try {
        if (!target) {
          failure = "gone";
        } else if (target.owner) {
          writeRunTarget(writes[i], target, writes[i + 1], changed, looked);
        } else if (target.replaced) {
          // Its frame element was made anew by a write: its new document is gathered once loaded.
        } else if (gone(target)) {
          failure = "gone";
        } else {
          reloading += writeBody(writes[i], target, writes[i + 1], changed, saved);
        }
      } catch (error) {
        failure = codeOf(error);
      }
    }
    if (writes.length === 0 || failure ||
      (changed.length === 0 && saved.reloading.length === 0)) {
      forget(saved);
    }
    return { changed: failure ? [] : changed, reloading: failure ? 0 : reloading, failure: failure };
  }

  // The documents of the frame elements writes made anew, once they have all loaded (or the
  // caller gives up waiting).
  function reloaded(giveUp) {
    const saved = globalThis[storeName];
    if (!saved || saved.token !== token) {
      return { bodies: [], skipped: [], failure: "read-lost" };
    }
    const pending = saved.reloading;
    if (!giveUp && pending.some(function (entry) {
      return !entry.loaded && entry.element.isConnected;
    })) {
      return { waiting: true, bodies: [], skipped: [], failure: "" };
    }
    saved.reloading = [];
    const first = saved.targets.length;
    const htmls = [];
    const skipped = [];
    let failure = "";
    try {
      for (const entry of pending) {
        if (!entry.element.isConnected) {
          continue;  // the page has taken it away
        }
        if (!entry.loaded || !entry.element.contentWindow) {
          skipped.push(addressOf(entry.element, null), entry.loaded ? "no-document" : "not-loaded");
          continue;
        }
        visit(entry.element.contentWindow, entry.element, entry.chain, saved.targets, htmls,
          skipped);
      }
    } catch (error) {
      failure = codeOf(error);
    }
    return { first: first, bodies: htmls, skipped: skipped, failure: failure };
  }

  if (Date.now() > deadline) {
    const saved = globalThis[storeName];
    if (saved) {
      forget(saved);
    }
    return { bodies: [], changed: [], skipped: [], failure: "too-late" };
  }
  if (operation === "gather") {
    return gather();
  }
  if (operation === "write") {
    return write();
  }
  if (operation === "reloaded") {
    return reloaded(writes === true);
  }
  return { changed: [], failure: "unknown-operation" };
})
