import { AlertCircle, Mail, MessageCircle, Radio, Send } from '../icons';
import type { IconComponent } from '../icons';
import { useEffect, useState } from 'preact/hooks';
import { useApp } from '../core/context';
import { PageHeader } from '../components/PageHeader';
import { config } from '../shell/bridge';
import {
  CONTACT_KINDS,
  initialForm,
  isContactValid,
  kindInfo,
  mailtoAddress,
  needsRadioName,
  needsStationDetails,
  type ContactForm,
  type ContactKind,
} from './contact';
import './settings.css';

const KIND_ICONS: Record<ContactKind, IconComponent> = { suggestion: MessageCircle, newRadio: Radio, offline: AlertCircle };

/** Opens the user's mail program; kept apart so tests can watch it without leaving the page. */
export const mailNavigation = {
  open(address: string): void {
    window.location.href = address;
  },
};

export function ContactView() {
  const app = useApp();
  const seed = app.state.contactSeed.value;
  const seedRadio = seed.radioId ? app.state.catalogue.value.find((e) => e.id === seed.radioId) : undefined;
  const [form, setForm] = useState<ContactForm>(() => initialForm(seed.kind, seedRadio));
  // every new seed starts a fresh form, even one equal to the last
  useEffect(() => setForm(initialForm(seed.kind, seedRadio)), [seed]);

  const info = kindInfo(form.kind);
  const set = (field: keyof ContactForm) => (e: Event) =>
    setForm((f) => ({ ...f, [field]: (e.currentTarget as HTMLInputElement).value }));

  return (
    <div class="contact-view">
      <PageHeader eyebrow="ATENDIMENTO ONDALUME" title="Como podemos ajudar?" />
      <p class="contact-intro">
        Escolha o assunto e envie a mensagem com os dados certos. O seu programa de e-mail abrirá para você revisar e enviar.
      </p>
      <div class="contact-columns">
        <div class="contact-main">
          <div class="kind-selector" role="group" aria-label="Assunto do contato">
            {CONTACT_KINDS.map((k) => {
              const Icon = KIND_ICONS[k.kind];
              const on = form.kind === k.kind;
              return (
                <button type="button" class={on ? 'choice kind on' : 'choice kind'} aria-pressed={on} onClick={() => setForm((f) => ({ ...f, kind: k.kind }))}>
                  <Icon size={20} aria-hidden="true" />
                  <span class="palette-text">
                    <strong>{k.label}</strong>
                    <span>{k.caption}</span>
                  </span>
                </button>
              );
            })}
          </div>
          <form
            class="contact-form form-grid"
            onSubmit={(e) => {
              e.preventDefault();
              if (isContactValid(form)) mailNavigation.open(mailtoAddress(config.support, form));
            }}
          >
            <label class="field full">
              <span>
                Seu nome <em class="optional">opcional</em>
              </span>
              <input type="text" value={form.name} placeholder="Como quer ser identificado" onInput={set('name')} />
            </label>
            {needsRadioName(form.kind) && (
              <label class="field full">
                Nome da rádio
                <input type="text" required value={form.radioName} placeholder="Nome da estação" list="contact-stations" onInput={set('radioName')} />
                <datalist id="contact-stations">
                  {app.state.catalogue.value.map((e) => (
                    <option value={e.name} />
                  ))}
                </datalist>
              </label>
            )}
            {needsStationDetails(form.kind) && (
              <>
                <label class="field">
                  Cidade
                  <input type="text" value={form.city} placeholder="Ex.: São Paulo" onInput={set('city')} />
                </label>
                <label class="field">
                  Estado
                  <input type="text" maxLength={2} value={form.state} placeholder="SP" onInput={set('state')} />
                </label>
                <label class="field full">
                  URL do stream
                  <input type="url" required value={form.streamUrl} placeholder="https://exemplo.com.br/radio.mp3" onInput={set('streamUrl')} />
                </label>
              </>
            )}
            <label class="field full">
              Mensagem
              <textarea required rows={6} value={form.message} placeholder={info.text} onInput={set('message')} />
            </label>
            <div class="contact-footer full">
              <span class="contact-hint">{info.text}</span>
              <button type="submit" class="btn btn-primary" disabled={!isContactValid(form)}>
                <Send size={16} aria-hidden="true" /> Abrir e-mail para enviar
              </button>
            </div>
          </form>
        </div>
        <aside class="contact-direct">
          <Mail size={22} aria-hidden="true" />
          <h2>Contato direto</h2>
          <p>Prefere escrever pelo seu e-mail? Fale com a equipe do Ondalume.</p>
          <a class="contact-mail" href={`mailto:${config.support}`}>
            <Mail size={16} aria-hidden="true" /> {config.support}
          </a>
          <small>Nenhuma mensagem é enviada automaticamente pelo aplicativo.</small>
        </aside>
      </div>
    </div>
  );
}
