// Injected into the page before its own scripts (after qwebchannel.js). It exposes the host as
// window.__OMBREL_HOST__ for the front end's bridge, and does what the desktop shell does for
// every page: links meant for a new tab open in the default browser, and alert/confirm become
// native dialogs (confirm answering asynchronously).
(() => {
  if (window.__OMBREL_HOST__) return;
  let nextId = 1;
  let host = null;
  const pending = new Map();
  const queued = [];
  const listeners = [];

  const send = (id, name, args) => host.invoke(id, name, JSON.stringify(args ?? {}));

  new QWebChannel(qt.webChannelTransport, (channel) => {
    host = channel.objects.ombrel;
    host.replied.connect((id, ok, payload) => {
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      if (ok) call.resolve(payload === '' ? null : JSON.parse(payload));
      else call.reject(payload);
    });
    host.hostEvent.connect((name, payload) => {
      const value = JSON.parse(payload);
      for (const listener of listeners) {
        try {
          listener(name, value);
        } catch (error) {
          console.error(error);
        }
      }
    });
    for (const [id, name, args] of queued.splice(0)) send(id, name, args);
  });

  const api = Object.freeze({
    invoke(name, args) {
      return new Promise((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        if (host) send(id, name, args);
        else queued.push([id, name, args]);
      });
    },
    onEvent(listener) {
      listeners.push(listener);
    },
  });
  Object.defineProperty(window, '__OMBREL_HOST__', { value: api, writable: false, configurable: false });

  window.alert = (message) => {
    api.invoke('plugin:dialog|message', { message: String(message ?? '') }).catch(() => undefined);
  };
  window.confirm = (message) =>
    api.invoke('plugin:dialog|confirm', { message: String(message ?? '') }).then(Boolean, () => false);

  const handleLinks = () => {
    document.body.addEventListener('click', (event) => {
      let element = event.target;
      while (element && element.nodeName !== 'A') element = element.parentElement;
      if (!element) return;
      const href = element.href || '';
      if (href && /^(https?:\/\/|mailto:|tel:)/.test(href) && element.target === '_blank') {
        event.preventDefault();
        api.invoke('plugin:shell|open', { path: href }).catch((error) => console.error(error));
      }
    });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', handleLinks);
  else handleLinks();
})();
