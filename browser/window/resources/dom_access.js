// DOM access for the Convert command. Evaluated in an isolated script world, so the page's
// own scripts can neither see what is kept here nor wrap the DOM members used below.
// The file is one function expression; the caller appends the argument list:
//   ("gather", token, null)  -> {bodies: [html, ...], failure: ""}
//   ("write", token, [html, ...]) -> {failure: ""}
// A non-empty failure says why the documents could not all be read or written.
(function (operation, token, bodies) {
  "use strict";
  const storeName = "vornelConvertTargets";

  function describe(error) {
    return String(error && error.message ? error.message : error);
  }

  // The documents to convert, depth-first: a document with frames stands for its frames'
  // documents; one without frames for its body. Reaching into a frame of another origin
  // throws, which stops the walk there.
  function gather() {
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
      targets.push({ frameWindow: frameWindow, document: document, body: body });
      htmls.push(body.innerHTML);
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

  // Writes the bodies back into the documents gathered under the same token, in order,
  // stopping at the first that is gone or replaced: a frame that navigated elsewhere gets
  // nothing written into its new document.
  function write() {
    const saved = globalThis[storeName];
    if (!saved || saved.token !== token) {
      return { failure: "the page changed after it was read" };
    }
    for (let i = 0; i < bodies.length; i++) {
      const target = saved.targets[i];
      try {
        if (!target || target.frameWindow.closed ||
            target.frameWindow.document !== target.document ||
            target.document.body !== target.body) {
          return { failure: "a document changed after it was read" };
        }
        target.body.innerHTML = bodies[i];
      } catch (error) {
        return { failure: describe(error) || "a document could not be written" };
      }
    }
    delete globalThis[storeName];
    return { failure: "" };
  }

  if (operation === "gather") {
    return gather();
  }
  if (operation === "write") {
    return write();
  }
  return { failure: "unknown operation " + operation };
})
