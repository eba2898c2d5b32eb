// The title of the view a card is drawn in. A card whose own title is the same name leaves its
// heading out (keeping it as the card's accessible name), so a name is never shown twice, one
// heading under the other.
import { createContext, useContext } from 'react';

export const ViewTitleContext = createContext('');

const comparable = (name: string) => name.trim().toLowerCase();

// Whether the card's heading would only repeat the view's title right above it.
export function useRepeatsViewTitle(cardTitle: string): boolean {
  const viewTitle = useContext(ViewTitleContext);
  return viewTitle !== '' && comparable(cardTitle) === comparable(viewTitle);
}
